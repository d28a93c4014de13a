#pragma once

#include <webkit2/webkit2.h>

#include "core/result.h"
#include "shell/app_context.h"

namespace quorvel::host {

// The web engine's process-wide state: persistent website data under the application's XDG
// folders, the sandboxed web process, and the application's own scheme.
class WebRuntime {
 public:
  static Result<WebRuntime> create(const AppContext& app);

  WebRuntime(WebRuntime&& other) noexcept;
  WebRuntime& operator=(WebRuntime&&) = delete;
  WebRuntime(const WebRuntime&) = delete;
  ~WebRuntime();

  WebKitWebContext* context() const { return context_; }
  WebKitUserContentManager* content() const { return content_; }

 private:
  WebRuntime(WebKitWebContext* context, WebKitUserContentManager* content)
      : context_(context), content_(content) {}
  WebKitWebContext* context_;
  WebKitUserContentManager* content_;
};

}  // namespace quorvel::host
