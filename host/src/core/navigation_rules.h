#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvel::host {

// What the window does with a navigation the page (or a frame in it) starts.
enum class NavigationVerdict {
  load,          // stays inside the application
  open_outside,  // handed to the desktop through the opener, the window stays where it is
  refuse,
};

struct NavigationRequest {
  std::string_view url;
  bool new_window = false;    // a link or script asking for another window
  bool user_gesture = false;  // started by a click or key press of the user
};

// The origin ("scheme://host[:port]") of an address; for a blob: address, the origin of the
// document that made it. Empty when the address has none.
std::string url_origin(std::string_view url);

// Only the application's own pages (its origins, and the object URLs they make) load in the
// window, together with the empty and inline documents that frames start with. A web, mail or
// telephone address the user clicked opens outside; everything else (a page replacing the
// window by script, file: or data: documents, new windows) is refused.
NavigationVerdict decide_navigation(const NavigationRequest& request,
                                    std::span<const std::string> app_origins);

// Whether a document that arrived for the window's top level may be shown there.
bool may_show_at_top_level(std::string_view url, std::span<const std::string> app_origins);

}  // namespace quorvel::host
