#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::service::testctl {

// A test-made failure: requests of `method` ("*" for any) whose path starts
// with `pathPrefix` answer late (`delayMs`) and/or with `status`, for the next
// `times` matching requests (for ever when absent).
struct FaultRule {
  std::string method = "*";
  std::string pathPrefix;
  std::optional<int> status;
  int delayMs = 0;
  std::optional<int> times;
  std::string message = "Injected fault";
};

class FaultRules {
 public:
  void add(FaultRule rule);
  void clear();
  // The first rule matching the request, counting one use of it.
  std::optional<FaultRule> take(const std::string& method, const std::string& path);

 private:
  std::mutex mutex_;
  std::vector<FaultRule> rules_;
};

}  // namespace quorvel::service::testctl
