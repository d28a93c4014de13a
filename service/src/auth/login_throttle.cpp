#include "auth/login_throttle.hpp"

#include "common/text.hpp"

namespace quorvel::service::auth {

void LoginThrottle::prune(std::deque<std::int64_t>& failures, std::int64_t now) const {
  while (!failures.empty() && failures.front() <= now - windowSeconds_) failures.pop_front();
}

bool LoginThrottle::isBlocked(const std::string& key, std::int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return false;
  prune(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return false;
  }
  return static_cast<int>(it->second.size()) >= maxFailures_;
}

void LoginThrottle::recordFailure(const std::string& key, std::int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& failures = failures_[key];
  prune(failures, now);
  failures.push_back(now);
  // Old entries of other keys are dropped now and then so the map stays small.
  if (failures_.size() > 10000) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      prune(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
  }
}

void LoginThrottle::reset(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  failures_.erase(key);
}

std::string LoginThrottle::keyFor(const std::string& email, const std::string& client) {
  return text::toLower(text::trim(email)) + "|" + client;
}

}  // namespace quorvel::service::auth
