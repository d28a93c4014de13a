#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quorvel::host {

// Saves every download the page starts (an attachment, an exported file) into the user's
// Downloads folder under the name it suggested, made safe, next to any earlier file of that
// name instead of over it.
// `report` hears how each ends: "download-finished" with {path, fileName}, or
// "download-failed" with {fileName, message}; the page tells the user from them.
using DownloadReport = std::function<void(const std::string& event, const nlohmann::json& payload)>;
void save_downloads_to_user_folder(WebKitWebContext* context, const std::string& app_identifier,
                                   DownloadReport report);

}  // namespace quorvel::host
