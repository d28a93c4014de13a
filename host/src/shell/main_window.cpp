#include "shell/main_window.h"

#include "shell/startup_timing.h"

namespace quorvel::host {
namespace {

GdkPixbuf* icon_pixbuf(const IconPixels& icon) {
  if (icon.width <= 0 || icon.height <= 0) return nullptr;
  // The pixels are static data of the program, so the pixbuf only borrows them.
  return gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                  icon.height, icon.width * 4, nullptr, nullptr);
}

}  // namespace

Result<Done> open_main_window(HostState& state, const WebRuntime& runtime,
                              AutomationHooks* automation) {
  const WindowConfig& config = state.context.main_window();
  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!widget) return Result<Done>::fail("cannot create the window");
  GtkWindow* window = GTK_WINDOW(widget);
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, config.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorated);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_NORMAL);
  gtk_window_set_focus_on_map(window, config.focused);
  if (g_autoptr(GdkPixbuf) icon = icon_pixbuf(state.context.window_icon)) {
    gtk_window_set_icon(window, icon);
    gtk_window_set_default_icon(icon);
  }

  const bool driven = automation && automation->active();
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "enable-developer-extras", state.dev_mode || driven, "javascript-can-access-clipboard", FALSE,
      "enable-back-forward-navigation-gestures", FALSE, nullptr);
  GtkWidget* view_widget = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.context(), "user-content-manager",
      runtime.content(), "settings", settings, "is-controlled-by-automation", driven, nullptr));
  g_object_unref(settings);
  if (!view_widget) return Result<Done>::fail("cannot create the web view");
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_widget);

  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(layout), view_widget, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);

  state.window = window;
  state.view = view;
  state.layout = GTK_BOX(layout);
  state.page.attach(view);

  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* s = static_cast<HostState*>(data);
                     s->window = nullptr;
                     s->view = nullptr;
                     s->layout = nullptr;
                     s->page.attach(nullptr);
                     gtk_main_quit();
                   }),
                   &state);
  watch_first_paint(view);
  if (automation && driven) automation->attach(runtime.context(), view, window);

  gtk_widget_show_all(widget);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);
  if (config.focused) gtk_window_present(window);
  if (!config.visible) gtk_widget_hide(widget);
  return Result<Done>::ok({});
}

}  // namespace quorvel::host
