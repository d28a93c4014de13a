#include <glib.h>

#include "core/path_ops.h"
#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

std::vector<std::string> string_list(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  if (it == args.end() || !it->is_array()) {
    throw CallError("argument '" + std::string(key) + "' must be a list of texts");
  }
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string())
      throw CallError("argument '" + std::string(key) + "' must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Path text operations and the well-known folders of the current user.
class PathService final : public TableService {
 public:
  explicit PathService(HostState& state) : TableService("path"), context_(state.context) {
    on("basename", [](const Json& a) {
      return Json(path_basename(string_arg(a, "path"), optional_string_arg(a, "ext").value_or("")));
    });
    on("dirname", [](const Json& a) { return Json(path_dirname(string_arg(a, "path"))); });
    on("extname", [](const Json& a) { return Json(path_extname(string_arg(a, "path"))); });
    on("is_absolute", [](const Json& a) { return Json(path_is_absolute(string_arg(a, "path"))); });
    on("normalize", [](const Json& a) { return Json(path_normalize(string_arg(a, "path"))); });
    on("join", [](const Json& a) { return Json(path_join(string_list(a, "paths"))); });
    on("resolve", [](const Json& a) {
      g_autofree char* cwd = g_get_current_dir();
      return Json(path_resolve(string_list(a, "paths"), cwd));
    });
    on("resolve_directory", [this](const Json& a) {
      auto dir =
          resolve_directory(string_arg(a, "directory"), current_user_dirs(), context_.identifier);
      if (!dir) throw CallError(dir.error());
      auto path = *std::move(dir);
      if (const auto rel = optional_string_arg(a, "path"); rel && !rel->empty()) {
        path = path_join({path, *rel});
      }
      return Json(path);
    });
  }

 private:
  const AppContext& context_;
};

}  // namespace

std::unique_ptr<HostService> make_path_service(HostState& state) {
  return std::make_unique<PathService>(state);
}

}  // namespace quorvel::host
