#include "background/due_worker.hpp"

#include <exception>
#include <iostream>

namespace quorvel::service::background {

DueWorker::DueWorker(ServiceClock& clock, Work work, std::chrono::milliseconds interval)
    : clock_(clock), work_(std::move(work)), interval_(interval) {}

DueWorker::~DueWorker() {
  stop();
}

void DueWorker::start() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] { loop(); });
}

void DueWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DueWorker::runNow() {
  std::lock_guard<std::mutex> lock(runMutex_);
  try {
    work_(clock_.nowSeconds());
  } catch (const std::exception& error) {
    std::cerr << "[service] background work failed: " << error.what() << std::endl;
  }
}

void DueWorker::loop() {
  while (true) {
    {
      std::unique_lock<std::mutex> lock(stateMutex_);
      if (wake_.wait_for(lock, interval_, [this] { return stopping_; })) return;
    }
    runNow();
  }
}

}  // namespace quorvel::service::background
