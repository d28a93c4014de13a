#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "common/service_clock.hpp"

namespace quorvel::service::background {

// Runs the service's time-driven work (held sends, scheduled sends, snooze
// wake-ups, clean-ups) about once a second on its own thread, and at once when
// asked (the test clock). Runs never overlap.
class DueWorker {
 public:
  using Work = std::function<void(std::int64_t now)>;

  DueWorker(ServiceClock& clock, Work work,
            std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
  ~DueWorker();
  DueWorker(const DueWorker&) = delete;
  DueWorker& operator=(const DueWorker&) = delete;

  void start();
  void stop();
  // Runs the work now, on the calling thread.
  void runNow();

 private:
  void loop();

  ServiceClock& clock_;
  Work work_;
  std::chrono::milliseconds interval_;
  std::mutex runMutex_;
  std::mutex stateMutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quorvel::service::background
