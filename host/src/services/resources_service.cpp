#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

class ResourcesService final : public TableService {
 public:
  explicit ResourcesService(HostState& state) : TableService("resources") {
    on("close", [&state](const Json& a) {
      if (!state.resources.close(rid_arg(a, "rid"))) throw CallError("no resource with this id");
      return Json(nullptr);
    });
  }
};

}  // namespace

std::unique_ptr<HostService> make_resources_service(HostState& state) {
  return std::make_unique<ResourcesService>(state);
}

}  // namespace quorvel::host
