#include "shell/page_dispatcher.h"

namespace quorvel::host {

void PageDispatcher::dispatch(std::string_view dom_event, const Json& detail) const {
  if (!view_) return;
  // ASCII-only JSON is a valid script literal whatever the payload holds.
  const std::string script =
      "window.dispatchEvent(new CustomEvent(" + Json(std::string(dom_event)).dump() +
      ", {detail: " + detail.dump(-1, ' ', true, Json::error_handler_t::replace) + "}));";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quorvel::host
