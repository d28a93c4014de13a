#include "shell/menu_bar.h"

#include <webkit2/webkit2.h>

namespace quorvel::host {
namespace {

struct ItemLink {
  MenuBar* bar;
  std::weak_ptr<MenuNode> node;
};

void free_link(gpointer data, GClosure*) {
  std::unique_ptr<ItemLink> owned(static_cast<ItemLink*>(data));
}

GtkWidget* labelled_item(const MenuNode& node) {
  if (node.kind == MenuKind::Check) {
    GtkWidget* item = gtk_check_menu_item_new_with_mnemonic(gtk_mnemonic(node.text).c_str());
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), node.checked);
    return item;
  }
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(gtk_mnemonic(node.text).c_str());
  if (node.kind == MenuKind::Icon && node.icon) {
    // Show the icon before the label, keeping the label's mnemonic and accelerator text.
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    g_object_ref(label);
    gtk_container_remove(GTK_CONTAINER(item), label);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    g_autoptr(GdkPixbuf) scaled =
        gdk_pixbuf_scale_simple(node.icon->pixbuf(), 16, 16, GDK_INTERP_BILINEAR);
    gtk_box_pack_start(GTK_BOX(box), gtk_image_new_from_pixbuf(scaled), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    g_object_unref(label);
    gtk_container_add(GTK_CONTAINER(item), box);
  }
  return item;
}

}  // namespace

MenuBar::~MenuBar() {
  if (pending_) g_source_remove(pending_);
  if (accelerators_) g_object_unref(accelerators_);
}

std::shared_ptr<MenuNode> MenuBar::set_menu(std::shared_ptr<MenuNode> menu) {
  auto previous = std::move(menu_);
  menu_ = std::move(menu);
  changed();
  return previous;
}

void MenuBar::changed() {
  // Rebuilding from inside an item's own activate handler would destroy the item mid-signal.
  if (!pending_) pending_ = g_idle_add(rebuild_now, this);
}

void MenuBar::attach() {
  rebuild();
}

gboolean MenuBar::rebuild_now(gpointer self) {
  auto* bar = static_cast<MenuBar*>(self);
  bar->pending_ = 0;
  bar->rebuild();
  return G_SOURCE_REMOVE;
}

void MenuBar::rebuild() {
  if (!state_.layout || !state_.window) return;
  if (bar_) {
    gtk_widget_destroy(bar_);
    bar_ = nullptr;
  }
  if (accelerators_) {
    gtk_window_remove_accel_group(state_.window, accelerators_);
    g_clear_object(&accelerators_);
  }
  if (!menu_) return;
  accelerators_ = gtk_accel_group_new();
  gtk_window_add_accel_group(state_.window, accelerators_);
  bar_ = gtk_menu_bar_new();
  for (const auto& child : menu_->children) {
    gtk_menu_shell_append(GTK_MENU_SHELL(bar_), build_item(child, true));
  }
  gtk_box_pack_start(state_.layout, bar_, FALSE, FALSE, 0);
  gtk_box_reorder_child(state_.layout, bar_, 0);
  gtk_widget_show_all(bar_);
}

GtkWidget* MenuBar::build_menu(const MenuNode& node, bool active_accelerators) {
  GtkWidget* menu = gtk_menu_new();
  if (accelerators_ && active_accelerators) gtk_menu_set_accel_group(GTK_MENU(menu), accelerators_);
  for (const auto& child : node.children) {
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), build_item(child, active_accelerators));
  }
  return menu;
}

GtkWidget* MenuBar::build_item(const std::shared_ptr<MenuNode>& node, bool active_accelerators) {
  if (node->kind == MenuKind::Predefined && node->predefined == "Separator") {
    return gtk_separator_menu_item_new();
  }
  GtkWidget* item = labelled_item(*node);
  gtk_widget_set_sensitive(item, node->enabled);
  if (node->kind == MenuKind::Submenu) {
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), build_menu(*node, active_accelerators));
    return item;
  }
  if (const auto accel = gtk_accelerator(node->accelerator); !accel.empty()) {
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(accel.c_str(), &key, &mods);
    if (key != 0) {
      // Shortcuts of the interface's own items work from anywhere in the window; predefined
      // editing items only show theirs, so the web view keeps handling those keys itself.
      if (active_accelerators && accelerators_ && node->kind != MenuKind::Predefined) {
        gtk_widget_add_accelerator(item, "activate", accelerators_, key, mods, GTK_ACCEL_VISIBLE);
      } else if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(item)); GTK_IS_ACCEL_LABEL(label)) {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
      }
    }
  }
  auto link = std::make_unique<ItemLink>(ItemLink{this, node});
  g_signal_connect_data(item, "activate", G_CALLBACK(on_activate), link.release(), free_link,
                        GConnectFlags{});
  return item;
}

void MenuBar::on_activate(GtkMenuItem* item, gpointer data) {
  auto* link = static_cast<ItemLink*>(data);
  if (auto node = link->node.lock()) link->bar->activate(*node, item);
}

void MenuBar::activate(MenuNode& node, GtkMenuItem* item) {
  if (node.kind == MenuKind::Predefined) {
    run_predefined(node.predefined);
    return;
  }
  if (node.kind == MenuKind::Check)
    node.checked = gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item));
  state_.events.emit(kMenuEvent, Json{{"id", node.id}});
}

void MenuBar::run_predefined(const std::string& which) {
  WebKitWebView* view = state_.view;
  GtkWindow* window = state_.window;
  if (!view || !window) return;
  if (which == "Copy")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
  else if (which == "Cut")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_CUT);
  else if (which == "Paste")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_PASTE);
  else if (which == "SelectAll")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_SELECT_ALL);
  else if (which == "Undo")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_UNDO);
  else if (which == "Redo")
    webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_REDO);
  else if (which == "Minimize")
    gtk_window_iconify(window);
  else if (which == "Maximize") {
    if (gtk_window_is_maximized(window))
      gtk_window_unmaximize(window);
    else
      gtk_window_maximize(window);
  } else if (which == "Fullscreen") {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN))
      gtk_window_unfullscreen(window);
    else
      gtk_window_fullscreen(window);
  } else if (which == "CloseWindow" || which == "Quit") {
    gtk_window_close(window);  // one window: closing it ends the application
  } else if (which == "About") {
    gtk_show_about_dialog(window, "program-name", state_.context.product_name.c_str(), "version",
                          state_.context.version.c_str(), "comments",
                          state_.context.description.c_str(), "logo-icon-name", nullptr, nullptr);
  }
  // Hide, HideOthers, ShowAll and Services have no counterpart on this desktop.
}

void MenuBar::popup(const MenuNode& node, std::optional<std::pair<int, int>> at) {
  if (!state_.view) return;
  GtkWidget* menu = build_menu(node, false);
  gtk_widget_show_all(menu);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(state_.view), nullptr);
  g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     // Destroyed after the activated item's handler has run.
                     g_idle_add_full(
                         G_PRIORITY_DEFAULT_IDLE,
                         +[](gpointer w) {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           return G_SOURCE_REMOVE;
                         },
                         shell, nullptr);
                   }),
                   nullptr);
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(state_.view));
  GdkRectangle rect{0, 0, 1, 1};
  if (at) {
    rect.x = at->first;
    rect.y = at->second;
  } else if (GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target))) {
    gdk_window_get_device_position(target, gdk_seat_get_pointer(seat), &rect.x, &rect.y, nullptr);
  }
  gtk_menu_popup_at_rect(GTK_MENU(menu), target, &rect, GDK_GRAVITY_NORTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, nullptr);
}

}  // namespace quorvel::host
