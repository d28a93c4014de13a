#pragma once

#include "shell/automation.h"

namespace quorvel::host {

// The host's one entry: builds the context, registers the services and the menu, opens the
// window and runs the event loop. Never returns: the process exits with the loop's end, with
// status 101 when the context cannot be built, or aborts with the cause when start-up fails.
[[noreturn]] void run(int argc, char** argv, AutomationHooks* automation);

}  // namespace quorvel::host
