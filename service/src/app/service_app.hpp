#pragma once

#include "app/options.hpp"

namespace quorvel::service::app {

// The service process: data folder, demo mailboxes, routes, background worker
// and the HTTP server. Returns the process exit code.
int runService(const Options& options);

}  // namespace quorvel::service::app
