#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "shell/host_state.h"
#include "shell/service_registry.h"

namespace quorvel::host {

// The page-to-host call path. At document start the page of the application's origin gets a
// frozen `window.__QUORVEL_HOST__` whose `invoke(service, operation, args)` posts a JSON record
// to a script message handler. Each call is checked (origin of the page, the per-run token that
// only the injected script knows, the grant table) before the service runs it.
class Bridge {
 public:
  // `origins`: the page origins that may call, e.g. "quorvel://localhost".
  Bridge(HostState& state, const ServiceRegistry& services, std::vector<std::string> origins);

  // Registers the message handler and the injected script. `api_base`, when set, is exposed to
  // the page as `window.__QUORVEL_API_BASE__` (the service address chosen at start).
  Result<Done> install(WebKitUserContentManager* manager, const std::string& api_base);

  // The page's own origin ("scheme://host[:port]") of an address, or empty.
  static std::string origin_of(const char* uri);

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(const std::string& message, const Reply& reply);
  std::string injected_script(const std::string& api_base) const;

  HostState& state_;
  const ServiceRegistry& services_;
  std::vector<std::string> origins_;
  std::string token_;
};

}  // namespace quorvel::host
