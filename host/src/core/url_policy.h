#pragma once

#include <string>
#include <string_view>

namespace quorvel::host {

// Whether the opener may hand this address to the system: only mail, telephone and web
// addresses. Anything else (file:, javascript:, data:, custom handlers) could run or reveal
// something on the machine.
bool is_openable_url(std::string_view url);

// The address as it is handed to the desktop: a mailto address loses its "attach" and
// "attachment" fields (in any case, also percent-encoded), which some mail programs honour by
// attaching the named local file to the new message. Other addresses pass unchanged.
std::string without_attachment_fields(std::string_view url);

}  // namespace quorvel::host
