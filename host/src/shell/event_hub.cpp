#include "shell/event_hub.h"

#include <cctype>

namespace quorvel::host {

bool EventHub::is_valid_name(std::string_view event) {
  if (event.empty()) return false;
  for (const char c : event) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '/' && c != ':' &&
        c != '_') {
      return false;
    }
  }
  return true;
}

std::uint64_t EventHub::listen(std::string event, std::string target) {
  const auto id = next_++;
  listeners_.emplace(id, Listener{std::move(event), std::move(target)});
  return id;
}

bool EventHub::unlisten(std::uint64_t id) {
  return listeners_.erase(id) > 0;
}

void EventHub::emit(const std::string& event, const Json& payload,
                    const std::optional<std::string>& target) const {
  if (target && *target != context_.main_window().label)
    return;  // the only page lives in this window
  for (const auto& [id, listener] : listeners_) {
    if (listener.event != event) continue;
    if (target && listener.target != "any" && listener.target != *target) continue;
    page_.dispatch(PageDispatcher::kEventName,
                   Json{{"event", event}, {"id", id}, {"payload", payload}});
  }
}

}  // namespace quorvel::host
