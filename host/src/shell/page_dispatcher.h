#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/service.h"

namespace quorvel::host {

// Delivers host-to-page messages as DOM events on `window`: `new CustomEvent(name, {detail})`.
// The page-side client listens for them (see ui/shell/hostBridge.ts).
class PageDispatcher {
 public:
  static constexpr std::string_view kEventName = "quorvel:host-event";
  static constexpr std::string_view kChannelName = "quorvel:host-channel";

  void attach(WebKitWebView* view) { view_ = view; }
  void dispatch(std::string_view dom_event, const Json& detail) const;

 private:
  WebKitWebView* view_ = nullptr;
};

}  // namespace quorvel::host
