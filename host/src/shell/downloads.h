#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quorvel::host {

// Saves every download the page starts (an attachment, an exported file) into the user's
// Downloads folder under the name it suggested, made safe, next to any earlier file of that
// name instead of over it.
void save_downloads_to_user_folder(WebKitWebContext* context, const std::string& app_identifier);

}  // namespace quorvel::host
