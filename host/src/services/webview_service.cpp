#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

// Read-only questions about the web view, and the developer tools toggle.
class WebviewService final : public TableService {
 public:
  explicit WebviewService(HostState& state) : TableService("webview"), state_(state) {
    on("get_all_webviews", [this](const Json&) {
      const auto& label = state_.context.main_window().label;
      return Json::array({{{"label", label}, {"windowLabel", label}}});
    });
    on("webview_position", [this](const Json&) {
      int x = 0, y = 0;
      gtk_widget_translate_coordinates(GTK_WIDGET(view()), GTK_WIDGET(state_.window), 0, 0, &x, &y);
      const int s = gtk_widget_get_scale_factor(GTK_WIDGET(view()));
      return Json{{"x", x * s}, {"y", y * s}};
    });
    on("webview_size", [this](const Json&) {
      GtkAllocation alloc;
      gtk_widget_get_allocation(GTK_WIDGET(view()), &alloc);
      const int s = gtk_widget_get_scale_factor(GTK_WIDGET(view()));
      return Json{{"width", alloc.width * s}, {"height", alloc.height * s}};
    });
    on("internal_toggle_devtools", [this](const Json&) {
      WebKitSettings* settings = webkit_web_view_get_settings(view());
      webkit_settings_set_enable_developer_extras(settings, TRUE);
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view());
      if (webkit_web_inspector_get_web_view(inspector)) {
        webkit_web_inspector_close(inspector);
      } else {
        webkit_web_inspector_show(inspector);
      }
      return Json(nullptr);
    });
  }

 private:
  WebKitWebView* view() const {
    if (!state_.view) throw CallError("the web view is not open");
    return state_.view;
  }
  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_webview_service(HostState& state) {
  return std::make_unique<WebviewService>(state);
}

}  // namespace quorvel::host
