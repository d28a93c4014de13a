#pragma once

#include <webkit2/webkit2.h>

#include "shell/app_context.h"

namespace quorvel::host {

inline constexpr const char* kAppScheme = "quorvel";
inline constexpr const char* kAppOrigin = "quorvel://localhost";

// Serves the embedded interface under quorvel://localhost/.
void register_asset_scheme(WebKitWebContext* web_context, const AppContext& app);

}  // namespace quorvel::host
