#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quorvel::host {

// POSIX path text operations for the interface's path service. They work on text only and never
// touch the disk.
std::string path_normalize(std::string_view path);
std::string path_join(const std::vector<std::string>& parts);
// Joins the parts onto `cwd` until the result is absolute, then normalises it.
std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string path_basename(std::string_view path, std::string_view strip_extension = {});
std::string path_dirname(std::string_view path);
std::string path_extname(std::string_view path);
bool path_is_absolute(std::string_view path);

// The folders a well-known directory name may stand for.
struct UserDirs {
  std::string home, data, config, cache, runtime, temp, executable_dir;
  std::optional<std::string> desktop, documents, download, music, pictures, public_share, templates,
      videos;
};

UserDirs current_user_dirs();

// Resolves a well-known directory name ("document", "home", "app_data", …) for the application
// `identifier`.
Result<std::string> resolve_directory(std::string_view name, const UserDirs& dirs,
                                      std::string_view identifier);

}  // namespace quorvel::host
