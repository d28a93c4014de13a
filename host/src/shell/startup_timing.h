#pragma once

#include <webkit2/webkit2.h>

namespace quorvel::host {

// Start-up figures for benchmarks, printed to standard error when QUORVEL_STARTUP_TIMING=1:
// the time from process start to the first finished page load and to the first frame the
// window painted after it.
void mark_process_start();
// Prints how long the named start-up step took to be reached.
void mark_startup_step(const char* step);
void watch_first_paint(WebKitWebView* view);

}  // namespace quorvel::host
