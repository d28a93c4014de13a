#include "shell/web_runtime.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/asset_scheme.h"
#include "shell/downloads.h"

namespace quorvel::host {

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
  save_downloads_to_user_folder(context, app.identifier);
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
