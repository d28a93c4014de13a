#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

// Holds the updater's place in the start-up order and its settings. Checking, downloading and
// installing releases is not part of this build; each operation says so plainly.
class UpdaterService final : public TableService {
 public:
  explicit UpdaterService(const UpdaterSettings& settings)
      : TableService("updater"), settings_(settings) {
    for (const char* op : {"check", "download", "install", "download_and_install"}) {
      on(op, [](const Json&) -> Json { throw CallError(kUnavailable); });
    }
  }

  Result<Done> init() override {
    if (settings_.endpoints.empty()) return Result<Done>::fail("no update endpoints configured");
    return Result<Done>::ok({});
  }

 private:
  static constexpr const char* kUnavailable = "Updates are not available in this build yet";
  const UpdaterSettings& settings_;
};

}  // namespace

std::unique_ptr<HostService> make_updater_service(HostState& state) {
  return std::make_unique<UpdaterService>(state.context.updater);
}

}  // namespace quorvel::host
