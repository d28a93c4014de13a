#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "shell/host_state.h"
#include "shell/menu_model.h"

namespace quorvel::host {

// Shows menu trees as GTK widgets: the window's menu bar and pop-up menus. A click on an item
// the interface created raises the event "quorvel://menu" with {id}; predefined items act
// directly on the window and the web view.
class MenuBar {
 public:
  static constexpr const char* kMenuEvent = "quorvel://menu";

  explicit MenuBar(HostState& state) : state_(state) {}
  ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // The menu shown in the window; replaces the previous one and returns it.
  std::shared_ptr<MenuNode> set_menu(std::shared_ptr<MenuNode> menu);
  const std::shared_ptr<MenuNode>& menu() const { return menu_; }

  // Call after any change to a node; the bar is rebuilt once the current event is handled.
  void changed();
  // Puts the bar into the window's layout; before that, changes are only remembered.
  void attach();
  void popup(const MenuNode& menu, std::optional<std::pair<int, int>> at);

 private:
  static gboolean rebuild_now(gpointer self);
  void rebuild();
  GtkWidget* build_item(const std::shared_ptr<MenuNode>& node, bool active_accelerators);
  GtkWidget* build_menu(const MenuNode& node, bool active_accelerators);
  static void on_activate(GtkMenuItem* item, gpointer data);
  void activate(MenuNode& node, GtkMenuItem* item);
  void run_predefined(const std::string& which);

  HostState& state_;
  std::shared_ptr<MenuNode> menu_;
  GtkWidget* bar_ = nullptr;
  GtkAccelGroup* accelerators_ = nullptr;
  guint pending_ = 0;
};

}  // namespace quorvel::host
