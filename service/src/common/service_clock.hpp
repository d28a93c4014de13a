#pragma once

#include <atomic>
#include <cstdint>

namespace quorvel::service {

// The one clock of the service: real time plus an offset that only test
// controls move forward. The send hold, scheduled sending, snooze wake-up,
// token expiry and the login throttle all read it, so a test can jump ahead
// instead of sleeping.
class ServiceClock {
 public:
  std::int64_t nowMillis() const;
  std::int64_t nowSeconds() const { return nowMillis() / 1000; }
  void advanceSeconds(std::int64_t seconds) { offsetMillis_ += seconds * 1000; }

 private:
  std::atomic<std::int64_t> offsetMillis_{0};
};

}  // namespace quorvel::service
