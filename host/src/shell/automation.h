#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quorvel::host {

// Lets a WebDriver session drive the real window. Only the test executable links an
// implementation; the release executable has none, so it cannot be switched on there.
class AutomationHooks {
 public:
  virtual ~AutomationHooks() = default;
  // Whether this run is driven (the driver starts the program with --automation).
  virtual bool active() const = 0;
  virtual void prepare(WebKitWebContext* context) = 0;
  virtual void attach(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window) = 0;
  // The service address the page should use instead of its built-in default, or empty.
  virtual std::string api_base() const = 0;
};

}  // namespace quorvel::host
