#include "core/path_ops.h"

#include <glib.h>

namespace quorvel::host {

std::string path_normalize(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (part.empty() || part == ".") {
      // skip
    } else if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.emplace_back("..");
      }
    } else {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  if (out.empty()) return absolute ? "/" : ".";
  if (trailing && out != "/") out += '/';
  return out;
}

std::string path_join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return path_normalize(joined);
}

std::string path_resolve(const std::vector<std::string>& parts, std::string_view cwd) {
  std::string resolved;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    resolved = resolved.empty() ? *it : *it + "/" + resolved;
    if (it->front() == '/') break;
  }
  if (resolved.empty() || resolved.front() != '/') {
    resolved = resolved.empty() ? std::string(cwd) : std::string(cwd) + "/" + resolved;
  }
  auto normal = path_normalize(resolved);
  if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

namespace {

std::string_view strip_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string path_basename(std::string_view path, std::string_view strip_extension) {
  path = strip_trailing_slashes(path);
  if (path == "/") return "";
  const auto slash = path.rfind('/');
  std::string base(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (!strip_extension.empty() && base.size() > strip_extension.size() &&
      base.ends_with(strip_extension)) {
    base.resize(base.size() - strip_extension.size());
  }
  return base;
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = strip_trailing_slashes(path);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(strip_trailing_slashes(path.substr(0, slash)));
}

std::string path_extname(std::string_view path) {
  const auto base = path_basename(path);
  const auto dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return "";
  return base.substr(dot);
}

bool path_is_absolute(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

UserDirs current_user_dirs() {
  auto special = [](GUserDirectory which) -> std::optional<std::string> {
    const char* dir = g_get_user_special_dir(which);
    return dir ? std::optional<std::string>(dir) : std::nullopt;
  };
  UserDirs dirs;
  dirs.home = g_get_home_dir();
  dirs.data = g_get_user_data_dir();
  dirs.config = g_get_user_config_dir();
  dirs.cache = g_get_user_cache_dir();
  dirs.runtime = g_get_user_runtime_dir();
  dirs.temp = g_get_tmp_dir();
  g_autofree char* exe = g_file_read_link("/proc/self/exe", nullptr);
  if (exe) dirs.executable_dir = path_dirname(exe);
  dirs.desktop = special(G_USER_DIRECTORY_DESKTOP);
  dirs.documents = special(G_USER_DIRECTORY_DOCUMENTS);
  dirs.download = special(G_USER_DIRECTORY_DOWNLOAD);
  dirs.music = special(G_USER_DIRECTORY_MUSIC);
  dirs.pictures = special(G_USER_DIRECTORY_PICTURES);
  dirs.public_share = special(G_USER_DIRECTORY_PUBLIC_SHARE);
  dirs.templates = special(G_USER_DIRECTORY_TEMPLATES);
  dirs.videos = special(G_USER_DIRECTORY_VIDEOS);
  return dirs;
}

Result<std::string> resolve_directory(std::string_view name, const UserDirs& dirs,
                                      std::string_view identifier) {
  const std::string id(identifier);
  // An unconfigured user folder falls back to its customary place in the home folder, as the
  // desktop's own file manager does.
  auto user = [&](const std::optional<std::string>& dir, const char* fallback) {
    return dir ? *dir : dirs.home + "/" + fallback;
  };
  const std::map<std::string_view, std::string> table{
      {"home", dirs.home},
      {"audio", user(dirs.music, "Music")},
      {"cache", dirs.cache},
      {"config", dirs.config},
      {"data", dirs.data},
      {"local_data", dirs.data},
      {"desktop", user(dirs.desktop, "Desktop")},
      {"document", user(dirs.documents, "Documents")},
      {"documents", user(dirs.documents, "Documents")},
      {"download", user(dirs.download, "Downloads")},
      {"downloads", user(dirs.download, "Downloads")},
      {"picture", user(dirs.pictures, "Pictures")},
      {"public", user(dirs.public_share, "Public")},
      {"template", user(dirs.templates, "Templates")},
      {"video", user(dirs.videos, "Videos")},
      {"font", dirs.data + "/fonts"},
      {"runtime", dirs.runtime},
      {"temp", dirs.temp},
      {"executable", dirs.executable_dir},
      {"app_config", dirs.config + "/" + id},
      {"app_data", dirs.data + "/" + id},
      {"app_local_data", dirs.data + "/" + id},
      {"app_cache", dirs.cache + "/" + id},
      {"app_log", dirs.data + "/" + id + "/logs"},
  };
  const auto it = table.find(name);
  if (it == table.end() || it->second.empty()) {
    return Result<std::string>::fail("unknown directory: " + std::string(name));
  }
  return Result<std::string>::ok(it->second);
}

}  // namespace quorvel::host
