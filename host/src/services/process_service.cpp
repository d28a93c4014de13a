#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

// Restarts the host into the executable now installed at its path, with the same arguments.
// There is deliberately no way for the page to end the process.
class ProcessService final : public TableService {
 public:
  explicit ProcessService(HostState& state) : TableService("process"), state_(state) {
    on("restart", [this](const Json&) -> Json { return restart(); });
  }

 private:
  Json restart() {
    std::vector<char*> argv;
    for (auto& arg : state_.argv) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string program = state_.executable.empty() ? "/proc/self/exe" : state_.executable;
    ::execv(program.c_str(), argv.data());
    // Only reached when the executable could not be started; the running host carries on.
    throw CallError(std::string("restart failed: ") + std::strerror(errno));
  }

  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_process_service(HostState& state) {
  return std::make_unique<ProcessService>(state);
}

}  // namespace quorvel::host
