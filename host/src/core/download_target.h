#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::host {

// The name a sender or server suggested for a download, made into one harmless file name:
// only its last path component, without control characters, leading dots or trailing spaces
// and dots, at most 255 bytes (the extension kept); "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// Where a download lands in `dir`: the safe name, or "name (2).ext", "name (3).ext", … while a
// file of that name `exists`, so a second download never replaces the first.
std::string download_target(std::string_view dir, std::string_view suggested,
                            const std::function<bool(const std::string&)>& exists);

}  // namespace quorvel::host
