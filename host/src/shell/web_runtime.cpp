#include "shell/web_runtime.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/preferred_languages.h"
#include "shell/asset_scheme.h"

namespace quorvel::host {

namespace {

// The interface follows the system language through navigator.languages. The web process
// derives that from its own C locale, which is "C" when the user's locale is not generated on
// the machine, so the desktop's language names are handed to the engine directly.
void set_system_languages(WebKitWebContext* context) {
  std::vector<std::string> names;
  for (const char* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  const auto languages = preferred_languages(names);
  if (languages.empty()) return;
  std::vector<const char*> list;
  for (const auto& language : languages) list.push_back(language.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

}  // namespace

Result<WebRuntime> WebRuntime::create(const AppContext& app) {
  // localStorage and IndexedDB hold the session and the offline mail, so they live in the
  // application's data folder and survive restarts.
  const std::string data_dir =
      std::string(g_get_user_data_dir()) + "/" + app.identifier + "/webview";
  const std::string cache_dir =
      std::string(g_get_user_cache_dir()) + "/" + app.identifier + "/webview";
  for (const auto& dir : {data_dir, cache_dir}) {
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) {
      return Result<WebRuntime>::fail("cannot create " + dir + ": " + std::strerror(errno));
    }
  }
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  if (!data) return Result<WebRuntime>::fail("cannot create the website data manager");
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  if (!context) return Result<WebRuntime>::fail("cannot create the web context");
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_asset_scheme(context, app);
  set_system_languages(context);
  return Result<WebRuntime>::ok(WebRuntime(context, webkit_user_content_manager_new()));
}

WebRuntime::WebRuntime(WebRuntime&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      content_(std::exchange(other.content_, nullptr)) {}

WebRuntime::~WebRuntime() {
  if (content_) g_object_unref(content_);
  if (context_) g_object_unref(context_);
}

}  // namespace quorvel::host
