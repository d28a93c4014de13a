#include "shell/service_registry.h"

#include <string>

namespace quorvel::host {

void ServiceRegistry::add(std::unique_ptr<HostService> service) {
  services_.push_back(std::move(service));
}

Result<Done> ServiceRegistry::init_all() {
  for (const auto& service : services_) {
    if (auto done = service->init(); !done) {
      return Result<Done>::fail("service '" + std::string(service->name()) +
                                "' failed to initialise: " + done.error());
    }
  }
  return Result<Done>::ok({});
}

HostService* ServiceRegistry::find(std::string_view name) const {
  for (const auto& service : services_) {
    if (service->name() == name) return service.get();
  }
  return nullptr;
}

}  // namespace quorvel::host
