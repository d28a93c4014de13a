#pragma once

#include <string_view>

namespace quorvel::host {

// Whether the opener may hand this address to the system: only mail, telephone and web
// addresses. Anything else (file:, javascript:, data:, custom handlers) could run or reveal
// something on the machine.
bool is_openable_url(std::string_view url);

}  // namespace quorvel::host
