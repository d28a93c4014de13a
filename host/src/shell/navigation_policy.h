#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/service_registry.h"

namespace quorvel::host {

// Keeps the window on the application: decides every navigation and new-window request of the
// view (top level and frames) and every document that arrives for the top level. Addresses the
// user clicked that belong outside (web, mail, telephone) go to the opener service, which checks
// and cleans them exactly as for the interface's own calls.
class NavigationPolicy {
 public:
  // `origins`: the application's page origins, as for the bridge.
  NavigationPolicy(const ServiceRegistry& services, std::vector<std::string> origins);

  void attach(WebKitWebView* view);

 private:
  static gboolean on_decide(WebKitWebView*, WebKitPolicyDecision* decision,
                            WebKitPolicyDecisionType type, gpointer self);
  bool decide_navigation_action(WebKitNavigationPolicyDecision* decision, bool new_window);
  bool decide_response(WebKitResponsePolicyDecision* decision);
  void open_outside(const std::string& url);

  const ServiceRegistry& services_;
  std::vector<std::string> origins_;
};

}  // namespace quorvel::host
