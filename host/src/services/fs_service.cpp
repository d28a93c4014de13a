#include <ftw.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

std::string describe(const std::string& action, const std::string& path, int error) {
  return "failed to " + action + " " + path + ": " + std::strerror(error);
}

std::string gerror_text(const std::string& action, const std::string& path, const GError* error) {
  return "failed to " + action + " " + path + ": " + (error ? error->message : "unknown error");
}

void require_utf8(const std::string& text, const std::string& path) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    throw CallError(path + " is not UTF-8 text");
  }
}

std::string read_whole(const std::string& path) {
  g_autofree char* data = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &data, &length, &error)) {
    throw CallError(gerror_text("read", path, error));
  }
  return std::string(data, length);
}

int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path) == 0 ? 0 : errno;
}

// An open text file read a batch of lines at a time; batches run on workers one after another.
class LineReader final : public Resource {
 public:
  explicit LineReader(std::string path) : path_(std::move(path)), in_(path_, std::ios::binary) {}
  bool is_open() const { return in_.is_open(); }

  Json next_batch() {
    constexpr std::size_t kMaxLines = 1000;
    constexpr std::size_t kMaxBytes = 1 << 20;
    std::lock_guard lock(mutex_);
    Json lines = Json::array();
    std::size_t bytes = 0;
    std::string line;
    while (!done_ && lines.size() < kMaxLines && bytes < kMaxBytes) {
      if (!std::getline(in_, line)) {
        done_ = true;
        in_.close();
        break;
      }
      if (!line.empty() && line.back() == '\r') line.pop_back();
      require_utf8(line, path_);
      bytes += line.size();
      lines.push_back(line);
    }
    return Json{{"lines", std::move(lines)}, {"done", done_}};
  }

 private:
  std::mutex mutex_;
  std::string path_;
  std::ifstream in_;
  bool done_ = false;
};

// Files within the permitted folders. Every path is resolved and checked before use and the
// operation works on the resolved path; all disk access runs on a worker.
class FsService final : public TableService {
 public:
  explicit FsService(HostState& state) : TableService("fs"), state_(state) {
    worker("mkdir", [this](const Json& a) { return make_dir(a); });
    worker("read_dir", [this](const Json& a) { return read_dir(a); });
    worker("read_file", [this](const Json& a) { return read_file(a); });
    worker("read_text_file", [this](const Json& a) {
      const auto path = scoped(a, "path");
      auto text = read_whole(path);
      require_utf8(text, path);
      return Json(std::move(text));
    });
    worker("write_text_file", [this](const Json& a) { return write_text_file(a); });
    worker("copy_file", [this](const Json& a) { return copy_file(a); });
    worker("rename", [this](const Json& a) { return rename_path(a); });
    worker("remove", [this](const Json& a) { return remove_path(a); });
    worker("exists", [this](const Json& a) {
      return Json(g_file_test(scoped(a, "path").c_str(), G_FILE_TEST_EXISTS) != FALSE);
    });
    on_async("read_text_file_lines",
             [this](const Json& a, Reply r) { open_lines(a, std::move(r)); });
    on_async("read_text_file_lines_next",
             [this](const Json& a, Reply r) { next_lines(a, std::move(r)); });
  }

 private:
  using Work = std::function<Json(const Json&)>;

  void worker(std::string op, Work work) {
    on_async(std::move(op), [work = std::move(work)](const Json& args, Reply reply) {
      run_on_worker([work, args] { return CallResult::success(work(args)); }, std::move(reply));
    });
  }

  // Reads from the scope only, which never changes after start, so it is safe on a worker.
  std::string scoped(const Json& args, std::string_view key) const {
    auto resolved = state_.scope.resolve(string_arg(args, key));
    if (!resolved) throw CallError(resolved.error());
    return *std::move(resolved);
  }

  Json make_dir(const Json& args) const {
    const auto path = scoped(args, "path");
    const bool recursive = bool_arg(args, "recursive", false);
    const int rc =
        recursive ? g_mkdir_with_parents(path.c_str(), 0755) : g_mkdir(path.c_str(), 0755);
    if (rc != 0) throw CallError(describe("create folder", path, errno));
    return nullptr;
  }

  Json read_dir(const Json& args) const {
    const auto path = scoped(args, "path");
    g_autoptr(GError) error = nullptr;
    g_autoptr(GFile) dir = g_file_new_for_path(path.c_str());
    g_autoptr(GFileEnumerator) entries = g_file_enumerate_children(
        dir,
        G_FILE_ATTRIBUTE_STANDARD_NAME "," G_FILE_ATTRIBUTE_STANDARD_TYPE
                                       "," G_FILE_ATTRIBUTE_STANDARD_IS_SYMLINK,
        G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, &error);
    if (!entries) throw CallError(gerror_text("list", path, error));
    Json out = Json::array();
    for (;;) {
      GFileInfo* info = nullptr;
      if (!g_file_enumerator_iterate(entries, &info, nullptr, nullptr, &error)) {
        throw CallError(gerror_text("list", path, error));
      }
      if (!info) break;
      const auto type = g_file_info_get_file_type(info);
      const char* name = g_file_info_get_name(info);
      if (!g_utf8_validate(name, -1, nullptr)) continue;  // not representable to the page
      out.push_back({{"name", name},
                     {"isDirectory", type == G_FILE_TYPE_DIRECTORY},
                     {"isFile", type == G_FILE_TYPE_REGULAR},
                     {"isSymlink", g_file_info_get_is_symlink(info) != FALSE}});
    }
    return out;
  }

  Json read_file(const Json& args) const {
    const auto data = read_whole(scoped(args, "path"));
    Json bytes = Json::array();
    bytes.get_ref<Json::array_t&>().reserve(data.size());
    for (const unsigned char c : data) bytes.push_back(c);
    return bytes;
  }

  Json write_text_file(const Json& args) const {
    const auto path = scoped(args, "path");
    const auto contents = string_arg(args, "contents");
    const bool append = bool_arg(args, "append", false);
    const bool create = bool_arg(args, "create", true);
    if (!create && !g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
      throw CallError(describe("write", path, ENOENT));
    }
    if (append) {
      std::unique_ptr<FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "ab"),
                                                         std::fclose);
      if (!file) throw CallError(describe("write", path, errno));
      if (std::fwrite(contents.data(), 1, contents.size(), file.get()) != contents.size() ||
          std::fflush(file.get()) != 0) {
        throw CallError(describe("write", path, errno));
      }
      return nullptr;
    }
    // Written beside the target and renamed over it, so a crash never leaves half a file.
    g_autoptr(GError) error = nullptr;
    if (!g_file_set_contents_full(path.c_str(), contents.data(),
                                  static_cast<gssize>(contents.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
      throw CallError(gerror_text("write", path, error));
    }
    return nullptr;
  }

  Json copy_file(const Json& args) const {
    const auto from = scoped(args, "fromPath");
    const auto to = scoped(args, "toPath");
    g_autoptr(GFile) source = g_file_new_for_path(from.c_str());
    g_autoptr(GFile) target = g_file_new_for_path(to.c_str());
    g_autoptr(GError) error = nullptr;
    if (!g_file_copy(source, target, G_FILE_COPY_OVERWRITE, nullptr, nullptr, nullptr, &error)) {
      throw CallError(gerror_text("copy", from, error));
    }
    return nullptr;
  }

  Json rename_path(const Json& args) const {
    const auto from = scoped(args, "oldPath");
    const auto to = scoped(args, "newPath");
    if (g_rename(from.c_str(), to.c_str()) != 0) throw CallError(describe("rename", from, errno));
    return nullptr;
  }

  Json remove_path(const Json& args) const {
    const auto path = scoped(args, "path");
    const bool recursive = bool_arg(args, "recursive", false);
    if (recursive && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
      // Depth first and without following links, so a link inside never leads the removal out.
      const int rc = ::nftw(path.c_str(), remove_entry, 32, FTW_DEPTH | FTW_PHYS);
      if (rc != 0) throw CallError(describe("remove", path, rc > 0 ? rc : errno));
      return nullptr;
    }
    if (::remove(path.c_str()) != 0) throw CallError(describe("remove", path, errno));
    return nullptr;
  }

  void open_lines(const Json& args, Reply reply) {
    std::string path;
    try {
      path = scoped(args, "path");
    } catch (const CallError& e) {
      reply(CallResult::failure(e.what()));
      return;
    }
    // Opened on the worker; handed to the resource table back on the main thread.
    auto slot = std::make_shared<std::shared_ptr<LineReader>>();
    run_on_worker(
        [slot, path] {
          auto reader = std::make_shared<LineReader>(path);
          if (!reader->is_open()) return CallResult::failure(describe("read", path, errno));
          *slot = std::move(reader);
          return CallResult::success();
        },
        [this, slot, reply = std::move(reply)](CallResult result) {
          if (!result.ok) return reply(std::move(result));
          reply(CallResult::success(state_.resources.add(*slot)));
        });
  }

  void next_lines(const Json& args, Reply reply) {
    std::shared_ptr<LineReader> reader;
    try {
      reader = state_.resources.get<LineReader>(rid_arg(args, "rid"));
    } catch (const CallError& e) {
      reply(CallResult::failure(e.what()));
      return;
    }
    if (!reader) return reply(CallResult::failure("no open line reader with this id"));
    run_on_worker([reader] { return CallResult::success(reader->next_batch()); }, std::move(reply));
  }

  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_fs_service(HostState& state) {
  return std::make_unique<FsService>(state);
}

}  // namespace quorvel::host
