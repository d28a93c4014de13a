#include "host_build_config.h"
#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

// What the application is, and listeners for application-level events. Those events reach the
// page through the event hub under the name "app:<event>".
class AppService final : public TableService {
 public:
  explicit AppService(HostState& state) : TableService("app"), state_(state) {
    const auto& ctx = state.context;
    on("version", [&ctx](const Json&) { return Json(ctx.version); });
    on("name", [&ctx](const Json&) { return Json(ctx.product_name); });
    on("identifier", [&ctx](const Json&) { return Json(ctx.identifier); });
    on("bundle_type", [&ctx](const Json&) { return Json(ctx.bundle_type); });
    on("shell_version", [](const Json&) { return Json(QUORVEL_HOST_VERSION); });
    on("register_listener", [this](const Json& a) {
      const auto event = "app:" + string_arg(a, "event");
      if (!EventHub::is_valid_name(event)) throw CallError("invalid event name");
      return Json(state_.events.listen(event, "any"));
    });
    on("remove_listener", [this](const Json& a) {
      const auto it = a.find("id");
      if (it == a.end() || !it->is_number_unsigned()) throw CallError("missing argument 'id'");
      return Json(state_.events.unlisten(it->get<std::uint64_t>()));
    });
  }

 private:
  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_app_service(HostState& state) {
  return std::make_unique<AppService>(state);
}

}  // namespace quorvel::host
