#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "shell/app_context.h"
#include "shell/page_dispatcher.h"

namespace quorvel::host {

// Named events between the host and the page. The page registers a listener per event name and
// receives one DOM event per matching listener, carrying the listener's id, so each page-side
// handler sees only what it asked for.
class EventHub {
 public:
  // The window label is read from the context when events are emitted.
  EventHub(const PageDispatcher& page, const AppContext& context)
      : page_(page), context_(context) {}

  static bool is_valid_name(std::string_view event);

  // `target` is a window label, or "any" for every emit.
  std::uint64_t listen(std::string event, std::string target);
  bool unlisten(std::uint64_t id);
  // Delivers to every listener of `event`; with a target, only when it names this window.
  void emit(const std::string& event, const Json& payload,
            const std::optional<std::string>& target = std::nullopt) const;

 private:
  struct Listener {
    std::string event;
    std::string target;
  };
  const PageDispatcher& page_;
  const AppContext& context_;
  std::uint64_t next_ = 1;
  std::map<std::uint64_t, Listener> listeners_;
};

}  // namespace quorvel::host
