#include "shell/downloads.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/download_target.h"
#include "core/path_ops.h"

namespace quorvel::host {
namespace {

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* identifier = static_cast<const std::string*>(data);
  const auto folder = resolve_directory("download", current_user_dirs(), *identifier);
  if (!folder || g_mkdir_with_parents(folder->c_str(), 0700) != 0) {
    g_warning("download refused: no Downloads folder (%s)",
              folder ? std::strerror(errno) : folder.error().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string target =
      download_target(*folder, suggested ? suggested : "", [](const std::string& path) {
        return g_file_test(path.c_str(), G_FILE_TEST_EXISTS) != FALSE;
      });
  webkit_download_set_destination(download, target.c_str());
  return TRUE;
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, gpointer) {
                     g_warning("download failed: %s", error ? error->message : "unknown error");
                   }),
                   nullptr);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context, const std::string& app_identifier) {
  // The identifier lives as long as the context that calls back with it.
  auto identifier = std::make_unique<std::string>(app_identifier);
  g_signal_connect_data(
      context, "download-started", G_CALLBACK(download_started), identifier.release(),
      +[](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
}

}  // namespace quorvel::host
