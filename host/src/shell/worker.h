#pragma once

#include <functional>

#include "shell/service.h"

namespace quorvel::host {

// Runs blocking work (file access) on GLib's worker pool and answers on the main thread, so the
// window never waits on the disk. Exceptions thrown by `work` become a failed result.
void run_on_worker(std::function<CallResult()> work, Reply reply);

// Runs `work` now and answers; exceptions become a failed result.
void run_now(const std::function<CallResult()>& work, const Reply& reply);

}  // namespace quorvel::host
