#include "core/fs_scope.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvel::host {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit for one lookup

struct Walk {
  std::string path = "/";
  bool exists = true;
  int links = 0;
};

std::string parent_of(const std::string& path) {
  if (path == "/") return path;
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join(const std::string& base, std::string_view name) {
  std::string out = base;
  if (out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

Result<Done> walk(std::string_view path, Walk& state);

Result<Done> step(std::string_view part, Walk& state) {
  if (part == ".") return Result<Done>::ok({});
  if (part == "..") {
    state.path = parent_of(state.path);
    struct stat info {};
    state.exists = ::lstat(state.path.c_str(), &info) == 0;
    return Result<Done>::ok({});
  }
  const std::string next = join(state.path, part);
  if (!state.exists) {
    state.path = next;
    return Result<Done>::ok({});
  }
  struct stat info {};
  if (::lstat(next.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      return Result<Done>::fail("cannot inspect " + next + ": " + std::strerror(errno));
    }
    state.path = next;
    state.exists = false;
    return Result<Done>::ok({});
  }
  if (!S_ISLNK(info.st_mode)) {
    state.path = next;
    return Result<Done>::ok({});
  }
  if (++state.links > kMaxLinks) return Result<Done>::fail("too many symbolic links in " + next);
  std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
  const auto length = ::readlink(next.c_str(), target.data(), target.size());
  if (length < 0)
    return Result<Done>::fail("cannot read link " + next + ": " + std::strerror(errno));
  target.resize(static_cast<std::size_t>(length));
  // An absolute target restarts from the root; a relative one continues from the folder that
  // holds the link, which is where the walk stands now.
  if (!target.empty() && target.front() == '/') {
    state.path.assign(1, '/');
    state.exists = true;
  }
  return walk(target, state);
}

Result<Done> walk(std::string_view path, Walk& state) {
  for (const auto part : components(path)) {
    if (auto done = step(part, state); !done) return done;
  }
  return Result<Done>::ok({});
}

Result<std::string> decode_file_url(std::string_view requested) {
  g_autoptr(GError) error = nullptr;
  g_autofree char* hostname = nullptr;
  const std::string uri(requested);
  g_autofree char* path = g_filename_from_uri(uri.c_str(), &hostname, &error);
  if (!path) return Result<std::string>::fail("not a valid file URL: " + uri);
  if (hostname && std::strcmp(hostname, "localhost") != 0) {
    return Result<std::string>::fail("file URL names another machine: " + uri);
  }
  return Result<std::string>::ok(path);
}

// Whether `path` is `root` or lies below it.
bool is_within(const std::string& path, const std::string& root) {
  return root == "/" || path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
          path[root.size()] == '/');
}

std::string canonical_or_as_is(const std::string& path) {
  auto canonical = canonical_path(path);
  return canonical ? *std::move(canonical) : path;
}

bool has_prefix_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace

Result<std::string> canonical_path(std::string_view requested) {
  if (requested.empty()) return Result<std::string>::fail("empty path");
  if (requested.find('\0') != std::string_view::npos) {
    return Result<std::string>::fail("path contains a NUL character");
  }
  std::string path(requested);
  if (has_prefix_ignoring_case(path, "file:")) {
    auto decoded = decode_file_url(path);
    if (!decoded) return decoded;
    path = *std::move(decoded);
  }
  if (path.front() != '/') return Result<std::string>::fail("path is not absolute: " + path);

  Walk state;
  if (auto done = walk(path, state); !done) return Result<std::string>::fail(done.error());
  return Result<std::string>::ok(state.path);
}

FsScope::FsScope(const std::vector<std::string>& roots, const std::string& home,
                 const std::vector<std::string>& hidden_allowed)
    : home_(home.empty() ? home : canonical_or_as_is(home)) {
  for (const auto& root : roots) {
    if (!root.empty()) roots_.push_back(canonical_or_as_is(root));
  }
  for (const auto& folder : hidden_allowed) {
    if (!folder.empty()) hidden_allowed_.push_back(canonical_or_as_is(folder));
  }
}

bool FsScope::is_hidden_below_home(const std::string& path) const {
  if (home_.empty() || path == home_ || !is_within(path, home_)) return false;
  for (const auto& folder : hidden_allowed_) {
    if (is_within(path, folder)) return false;
  }
  const std::string_view below = std::string_view(path).substr(home_ == "/" ? 0 : home_.size());
  for (const auto part : components(below)) {
    if (part.front() == '.') return true;
  }
  return false;
}

FsScope FsScope::for_current_user(std::string_view app_identifier) {
  const std::string home = g_get_home_dir();
  auto special = [&](GUserDirectory which, const char* fallback) {
    const char* dir = g_get_user_special_dir(which);
    return dir ? std::string(dir) : home + "/" + fallback;
  };
  const std::string app_data =
      std::string(g_get_user_data_dir()) + "/" + std::string(app_identifier);
  return FsScope(
      {
          home,
          special(G_USER_DIRECTORY_DOCUMENTS, "Documents"),
          special(G_USER_DIRECTORY_DOWNLOAD, "Downloads"),
          app_data,  // application data
          app_data,  // application local data: the same XDG folder on this platform
          "/Volumes",
          "/media",
          "/run/media",
      },
      home, {app_data});
}

Result<std::string> FsScope::resolve(std::string_view requested) const {
  auto canonical = canonical_path(requested);
  if (!canonical) return canonical;
  const std::string& path = *canonical;
  if (is_hidden_below_home(path)) {
    return Result<std::string>::fail("path not allowed: " + std::string(requested) +
                                     " (hidden files of the home folder are out of reach)");
  }
  for (const auto& root : roots_) {
    if (is_within(path, root)) return canonical;
  }
  return Result<std::string>::fail("path not allowed: " + std::string(requested));
}

}  // namespace quorvel::host
