#include "core/navigation_rules.h"

#include <glib.h>

#include <algorithm>

#include "core/url_policy.h"

namespace quorvel::host {
namespace {

bool is_app_origin(std::string_view url, std::span<const std::string> app_origins) {
  const auto origin = url_origin(url);
  return !origin.empty() && std::find(app_origins.begin(), app_origins.end(), origin) != app_origins.end();
}

// Frames begin with these before their document arrives; the inline message renderer's frame
// shows its body as about:srcdoc. Neither loads anything.
bool is_empty_frame_document(std::string_view url) {
  return url == "about:blank" || url == "about:srcdoc";
}

}  // namespace

std::string url_origin(std::string_view url) {
  std::string text(url);
  if (g_ascii_strncasecmp(text.c_str(), "blob:", 5) == 0) text.erase(0, 5);
  g_autoptr(GUri) parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed || !g_uri_get_host(parsed) || !*g_uri_get_host(parsed)) return {};
  g_autofree char* scheme = g_ascii_strdown(g_uri_get_scheme(parsed), -1);
  g_autofree char* host = g_ascii_strdown(g_uri_get_host(parsed), -1);
  std::string origin = std::string(scheme) + "://" + host;
  if (g_uri_get_port(parsed) > 0) origin += ":" + std::to_string(g_uri_get_port(parsed));
  return origin;
}

NavigationVerdict decide_navigation(const NavigationRequest& request,
                                    std::span<const std::string> app_origins) {
  if (!request.new_window &&
      (is_app_origin(request.url, app_origins) || is_empty_frame_document(request.url))) {
    return NavigationVerdict::load;
  }
  if (request.user_gesture && is_openable_url(request.url)) return NavigationVerdict::open_outside;
  return NavigationVerdict::refuse;
}

bool may_show_at_top_level(std::string_view url, std::span<const std::string> app_origins) {
  return is_app_origin(url, app_origins) || url == "about:blank";
}

}  // namespace quorvel::host
