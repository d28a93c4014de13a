// Entry of the test executable: the same host, drivable by WebKitWebDriver.
#include <cstring>
#include <string>

#include "shell/automation.h"
#include "shell/host_run.h"

namespace quorvel::host {
namespace {

class WebDriverHooks final : public AutomationHooks {
 public:
  explicit WebDriverHooks(bool active) : active_(active) {}

  bool active() const override { return active_; }

  void prepare(WebKitWebContext* context) override {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_started), this);
  }

  void attach(WebKitWebContext*, WebKitWebView* view, GtkWindow* window) override {
    view_ = view;
    // The driver closes its browsing context through the view; that ends the program.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
  }

  std::string api_base() const override {
    const char* base = g_getenv("QUORVEL_API_BASE");
    return base ? base : "";
  }

 private:
  static void on_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
    webkit_application_info_set_name(info, "quorvel-mail");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
  }

  // The session drives the one window the host already has.
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self) {
    return static_cast<WebDriverHooks*>(self)->view_;
  }

  bool active_;
  WebKitWebView* view_ = nullptr;
};

}  // namespace
}  // namespace quorvel::host

int main(int argc, char** argv) {
  bool driven = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) driven = true;
  }
  quorvel::host::WebDriverHooks hooks(driven);
  quorvel::host::run(argc, argv, &hooks);
}
