#pragma once

#include "core/result.h"
#include "shell/automation.h"
#include "shell/host_state.h"
#include "shell/web_runtime.h"

namespace quorvel::host {

// Creates the window `main` from the context with its web view below the menu bar, fills in
// state.window, state.view and state.layout, and shows it. The window is owned by GTK; closing
// it ends the main loop.
Result<Done> open_main_window(HostState& state, const WebRuntime& runtime,
                              AutomationHooks* automation);

}  // namespace quorvel::host
