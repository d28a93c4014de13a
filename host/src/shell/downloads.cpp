#include "shell/downloads.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/download_target.h"
#include "core/path_ops.h"

namespace quorvel::host {
namespace {

struct DownloadWatch {
  std::string identifier;
  DownloadReport report;
};

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  const auto* watch = static_cast<const DownloadWatch*>(data);
  const auto folder = resolve_directory("download", current_user_dirs(), watch->identifier);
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

// The file the download was written to, or empty before its destination is known.
std::string destination_path(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (!destination) return {};
  // Older engines answer with a file URI, newer ones with a path.
  if (g_str_has_prefix(destination, "file:")) {
    g_autofree char* path = g_filename_from_uri(destination, nullptr, nullptr);
    return path ? path : "";
  }
  return destination;
}

std::string base_name(const std::string& path) {
  g_autofree char* name = g_path_get_basename(path.c_str());
  return name ? name : "";
}

constexpr const char* kFailedKey = "quorvel-download-failed";

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError* error, gpointer data) {
                     g_warning("download failed: %s", error ? error->message : "unknown error");
                     // "finished" follows a failure too; it must not report a saved file.
                     g_object_set_data(G_OBJECT(d), kFailedKey, GINT_TO_POINTER(1));
                     const bool cancelled =
                         error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR,
                                                  WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                     const auto* watch = static_cast<const DownloadWatch*>(data);
                     if (!cancelled && watch->report) {
                       const auto path = destination_path(d);
                       watch->report("download-failed",
                                     {{"fileName", base_name(path)},
                                      {"message", error ? error->message : ""}});
                     }
                   }),
                   data);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer data) {
                     if (g_object_get_data(G_OBJECT(d), kFailedKey)) return;
                     const auto* watch = static_cast<const DownloadWatch*>(data);
                     const auto path = destination_path(d);
                     if (watch->report && !path.empty()) {
                       watch->report("download-finished", {{"path", path}, {"fileName", base_name(path)}});
                     }
                   }),
                   data);
}

}  // namespace

void save_downloads_to_user_folder(WebKitWebContext* context, const std::string& app_identifier,
                                   DownloadReport report) {
  // The watch lives as long as the context that calls back with it.
  auto watch = std::make_unique<DownloadWatch>(DownloadWatch{app_identifier, std::move(report)});
  g_signal_connect_data(
      context, "download-started", G_CALLBACK(download_started), watch.release(),
      +[](gpointer data, GClosure*) { delete static_cast<DownloadWatch*>(data); }, GConnectFlags{});
}

}  // namespace quorvel::host
