#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvel::service::auth {

// Counts failed sign-ins per address and client. After `maxFailures` within
// `windowSeconds` further attempts are refused until the oldest failure leaves
// the window.
class LoginThrottle {
 public:
  LoginThrottle(int maxFailures = 5, std::int64_t windowSeconds = 15 * 60)
      : maxFailures_(maxFailures), windowSeconds_(windowSeconds) {}

  bool isBlocked(const std::string& key, std::int64_t now);
  void recordFailure(const std::string& key, std::int64_t now);
  void reset(const std::string& key);

  static std::string keyFor(const std::string& email, const std::string& client);

 private:
  void prune(std::deque<std::int64_t>& failures, std::int64_t now) const;

  int maxFailures_;
  std::int64_t windowSeconds_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
};

}  // namespace quorvel::service::auth
