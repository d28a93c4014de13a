#include "shell/resource_table.h"

namespace quorvel::host {

std::uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  const auto rid = next_++;
  entries_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(std::uint32_t rid) {
  return entries_.erase(rid) > 0;
}

}  // namespace quorvel::host
