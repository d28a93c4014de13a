#pragma once

#include <string_view>

namespace quorvel::host {

// Content type for a served file, chosen by its extension. Text types carry a charset so that
// WebKit never has to sniff them; unknown extensions are served as opaque bytes.
std::string_view mime_type_for_path(std::string_view path);

bool is_html_path(std::string_view path);

}  // namespace quorvel::host
