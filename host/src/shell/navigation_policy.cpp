#include "shell/navigation_policy.h"

#include "core/navigation_rules.h"

namespace quorvel::host {

NavigationPolicy::NavigationPolicy(const ServiceRegistry& services,
                                   std::vector<std::string> origins)
    : services_(services), origins_(std::move(origins)) {}

void NavigationPolicy::attach(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide), this);
}

gboolean NavigationPolicy::on_decide(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto& policy = *static_cast<NavigationPolicy*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return policy.decide_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision), false);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return policy.decide_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision), true);
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      return policy.decide_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
    default:
      return FALSE;
  }
}

bool NavigationPolicy::decide_navigation_action(WebKitNavigationPolicyDecision* decision,
                                                bool new_window) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string url = uri ? uri : "";
  const NavigationRequest request{
      .url = url,
      .new_window = new_window,
      .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
  };
  switch (decide_navigation(request, origins_)) {
    case NavigationVerdict::load:
      // The engine's own handling: it loads, or starts a download.
      return false;
    case NavigationVerdict::open_outside:
      open_outside(url);
      break;
    case NavigationVerdict::refuse:
      g_message("navigation refused: %s", url.c_str());
      break;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

bool NavigationPolicy::decide_response(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return false;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (may_show_at_top_level(uri ? uri : "", origins_)) return false;
  g_message("document refused for the window: %s", uri ? uri : "");
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void NavigationPolicy::open_outside(const std::string& url) {
  HostService* opener = services_.find("opener");
  if (!opener) {
    g_warning("cannot open %s: no opener", url.c_str());
    return;
  }
  opener->call("open_url", Json{{"url", url}}, [url](const CallResult& result) {
    if (!result.ok) g_warning("cannot open %s: %s", url.c_str(), result.error.c_str());
  });
}

}  // namespace quorvel::host
