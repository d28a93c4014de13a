#include <gtk/gtk.h>

#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

Json point(int x, int y) {
  return {{"x", x}, {"y", y}};
}
Json size(int width, int height) {
  return {{"width", width}, {"height", height}};
}

// Positions and sizes are reported in physical pixels, with the scale factor beside them.
Json monitor_record(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? Json(model) : Json(nullptr)},
          {"position", point(geometry.x * scale, geometry.y * scale)},
          {"size", size(geometry.width * scale, geometry.height * scale)},
          {"workArea",
           {{"position", point(work.x * scale, work.y * scale)},
            {"size", size(work.width * scale, work.height * scale)}}},
          {"scaleFactor", scale}};
}

// Read-only questions about the main window, plus the title bar's maximise toggle. Nothing here
// moves, resizes, closes or restyles the window.
class WindowService final : public TableService {
 public:
  explicit WindowService(HostState& state) : TableService("window"), state_(state) {
    on("title", [this](const Json&) { return Json(gtk_window_get_title(window())); });
    on("scale_factor", [this](const Json&) { return Json(scale()); });
    on("get_all_windows",
       [this](const Json&) { return Json::array({state_.context.main_window().label}); });
    on("inner_size", [this](const Json&) {
      GtkAllocation alloc;
      gtk_widget_get_allocation(GTK_WIDGET(window()), &alloc);
      return size(alloc.width * scale(), alloc.height * scale());
    });
    on("outer_size", [this](const Json&) {
      GdkRectangle frame{};
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window())))
        gdk_window_get_frame_extents(gdk, &frame);
      return size(frame.width * scale(), frame.height * scale());
    });
    on("inner_position", [this](const Json&) {
      int x = 0, y = 0;
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window())))
        gdk_window_get_origin(gdk, &x, &y);
      return point(x * scale(), y * scale());
    });
    on("outer_position", [this](const Json&) {
      GdkRectangle frame{};
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window())))
        gdk_window_get_frame_extents(gdk, &frame);
      return point(frame.x * scale(), frame.y * scale());
    });
    on("cursor_position", [this](const Json&) {
      GdkSeat* seat = gdk_display_get_default_seat(display());
      int x = 0, y = 0;
      if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
        gdk_device_get_position(pointer, nullptr, &x, &y);
      }
      return point(x * scale(), y * scale());
    });
    on("available_monitors", [this](const Json&) {
      Json out = Json::array();
      for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i) {
        out.push_back(monitor_record(gdk_display_get_monitor(display(), i)));
      }
      return out;
    });
    on("primary_monitor",
       [this](const Json&) { return monitor_record(gdk_display_get_primary_monitor(display())); });
    on("current_monitor", [this](const Json&) {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window()));
      return monitor_record(gdk ? gdk_display_get_monitor_at_window(display(), gdk) : nullptr);
    });
    on("monitor_from_point", [this](const Json& a) {
      const int s = scale();
      return monitor_record(gdk_display_get_monitor_at_point(
          display(), static_cast<int>(int_arg(a, "x") / s), static_cast<int>(int_arg(a, "y") / s)));
    });
    on("theme", [this](const Json&) { return Json(prefers_dark() ? "dark" : "light"); });
    // The interface's own theme, so the native parts (the menu bar) match the page: "dark",
    // "light", or null to follow the desktop again.
    on("set_theme", [this](const Json& a) {
      const auto theme = a.contains("theme") && a["theme"].is_string() ? a["theme"].get<std::string>() : "";
      if (!theme.empty() && theme != "dark" && theme != "light") throw CallError("unknown theme " + theme);
      remember_desktop_theme();
      GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window()));
      const gboolean dark = theme.empty() ? desktop_prefers_dark_ : theme == "dark";
      g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
      return Json(nullptr);
    });
    on("is_always_on_top", [this](const Json&) { return Json(has_state(GDK_WINDOW_STATE_ABOVE)); });
    on("is_closable",
       [this](const Json&) { return Json(gtk_window_get_deletable(window()) != FALSE); });
    on("is_decorated",
       [this](const Json&) { return Json(gtk_window_get_decorated(window()) != FALSE); });
    on("is_enabled", [this](const Json&) {
      return Json(gtk_widget_get_sensitive(GTK_WIDGET(window())) != FALSE);
    });
    on("is_focused", [this](const Json&) { return Json(gtk_window_is_active(window()) != FALSE); });
    on("is_fullscreen",
       [this](const Json&) { return Json(has_state(GDK_WINDOW_STATE_FULLSCREEN)); });
    on("is_maximizable",
       [this](const Json&) { return Json(gtk_window_get_resizable(window()) != FALSE); });
    on("is_maximized",
       [this](const Json&) { return Json(gtk_window_is_maximized(window()) != FALSE); });
    on("is_minimizable", [](const Json&) { return Json(true); });
    on("is_minimized", [this](const Json&) { return Json(has_state(GDK_WINDOW_STATE_ICONIFIED)); });
    on("is_resizable",
       [this](const Json&) { return Json(gtk_window_get_resizable(window()) != FALSE); });
    on("is_visible",
       [this](const Json&) { return Json(gtk_widget_get_visible(GTK_WIDGET(window())) != FALSE); });
    on("internal_toggle_maximize", [this](const Json&) {
      if (!gtk_window_get_resizable(window())) return Json(nullptr);
      if (gtk_window_is_maximized(window())) {
        gtk_window_unmaximize(window());
      } else {
        gtk_window_maximize(window());
      }
      return Json(nullptr);
    });
  }

 private:
  GtkWindow* window() const {
    if (!state_.window) throw CallError("the window is not open");
    return state_.window;
  }
  GdkDisplay* display() const { return gtk_widget_get_display(GTK_WIDGET(window())); }
  int scale() const { return gtk_widget_get_scale_factor(GTK_WIDGET(window())); }
  bool has_state(GdkWindowState flag) const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window()));
    return gdk && (gdk_window_get_state(gdk) & flag) != 0;
  }
  // The desktop's own preference, read before the interface first sets its theme; "theme"
  // answers with it, so the interface's "system" choice keeps following the desktop.
  void remember_desktop_theme() {
    if (desktop_theme_known_) return;
    desktop_prefers_dark_ = prefers_dark();
    desktop_theme_known_ = true;
  }

  bool prefers_dark() const {
    if (desktop_theme_known_) return desktop_prefers_dark_;
    GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window()));
    gboolean dark = FALSE;
    g_autofree char* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                 nullptr);
    return dark || (theme && g_str_has_suffix(theme, "-dark"));
  }

  HostState& state_;
  bool desktop_theme_known_ = false;
  bool desktop_prefers_dark_ = false;
};

}  // namespace

std::unique_ptr<HostService> make_window_service(HostState& state) {
  return std::make_unique<WindowService>(state);
}

}  // namespace quorvel::host
