#include "testctl/fault_rules.hpp"

#include "common/text.hpp"

namespace quorvel::service::testctl {

void FaultRules::add(FaultRule rule) {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.push_back(std::move(rule));
}

void FaultRules::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  rules_.clear();
}

std::optional<FaultRule> FaultRules::take(const std::string& method, const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (it->method != "*" && !text::equalsIgnoreCase(it->method, method)) continue;
    if (!text::startsWith(path, it->pathPrefix)) continue;
    FaultRule rule = *it;
    if (it->times) {
      if (--*it->times <= 0) rules_.erase(it);
    }
    return rule;
  }
  return std::nullopt;
}

}  // namespace quorvel::service::testctl
