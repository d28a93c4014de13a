#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "shell/service.h"

namespace quorvel::host {

// The host services in registration order; initialisation follows the same order.
class ServiceRegistry {
 public:
  void add(std::unique_ptr<HostService> service);
  Result<Done> init_all();
  HostService* find(std::string_view name) const;

  template <typename T>
  T& get(std::string_view name) const {
    return dynamic_cast<T&>(*find(name));
  }

 private:
  std::vector<std::unique_ptr<HostService>> services_;
};

}  // namespace quorvel::host
