#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace quorvel::host {

// Makes a path absolute and canonical the way the kernel would walk it: "." and ".." are
// resolved against the real parent, every symbolic link in the existing part is followed (also
// a dangling one, to where it would create a file), and a trailing part that does not exist yet
// is kept as written. A `file:` URL is accepted and decoded first. Relative paths are refused:
// the process's working folder means nothing to the interface.
Result<std::string> canonical_path(std::string_view requested);

// The folders the interface may touch through the file-system and opener services.
class FsScope {
 public:
  // Roots are canonicalised once, so a root reached through a link still matches. Below
  // `home`, names beginning with "." (shell start-up files, keys, the desktop's autostart and
  // handler settings) are out of scope except inside `hidden_allowed`, the application's own
  // folders: a compromised page must not gain a foothold that outlives it.
  explicit FsScope(const std::vector<std::string>& roots, const std::string& home = {},
                   const std::vector<std::string>& hidden_allowed = {});

  // The home folder, Documents, Downloads, the application data and local-data folders and the
  // mount points of external drives, for the current user.
  static FsScope for_current_user(std::string_view app_identifier);

  // The canonical path to operate on, or the refusal text. Callers must use the returned path,
  // never the requested one, so that a link swapped in later cannot redirect the operation.
  Result<std::string> resolve(std::string_view requested) const;

  const std::vector<std::string>& roots() const { return roots_; }

 private:
  bool is_hidden_below_home(const std::string& path) const;

  std::vector<std::string> roots_;
  std::string home_;
  std::vector<std::string> hidden_allowed_;
};

}  // namespace quorvel::host
