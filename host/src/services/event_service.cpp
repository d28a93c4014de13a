#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

std::string event_name(const Json& args) {
  auto event = string_arg(args, "event");
  if (!EventHub::is_valid_name(event)) {
    throw CallError("invalid event name '" + event +
                    "': use letters, digits, '-', '/', ':' and '_'");
  }
  return event;
}

// A target is a window label, or a record {kind, label} naming one.
std::string target_label(const Json& args) {
  const auto it = args.find("target");
  if (it == args.end() || it->is_null()) return "any";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_object() && it->contains("label") && (*it)["label"].is_string()) {
    return (*it)["label"].get<std::string>();
  }
  if (it->is_object() && it->value("kind", std::string()) == "Any") return "any";
  throw CallError("invalid event target");
}

class EventService final : public TableService {
 public:
  explicit EventService(HostState& state) : TableService("event"), events_(state.events) {
    on("listen",
       [this](const Json& a) { return Json(events_.listen(event_name(a), target_label(a))); });
    on("unlisten", [this](const Json& a) {
      const auto it = a.find("eventId");
      if (it == a.end() || !it->is_number_unsigned()) throw CallError("missing argument 'eventId'");
      events_.unlisten(it->get<std::uint64_t>());
      return Json(nullptr);
    });
    on("emit", [this](const Json& a) {
      events_.emit(event_name(a), a.value("payload", Json(nullptr)));
      return Json(nullptr);
    });
    on("emit_to", [this](const Json& a) {
      events_.emit(event_name(a), a.value("payload", Json(nullptr)), target_label(a));
      return Json(nullptr);
    });
  }

 private:
  EventHub& events_;
};

}  // namespace

std::unique_ptr<HostService> make_event_service(HostState& state) {
  return std::make_unique<EventService>(state);
}

}  // namespace quorvel::host
