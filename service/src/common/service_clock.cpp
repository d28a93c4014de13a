#include "common/service_clock.hpp"

#include <chrono>

namespace quorvel::service {

std::int64_t ServiceClock::nowMillis() const {
  auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  return real + offsetMillis_.load();
}

}  // namespace quorvel::service
