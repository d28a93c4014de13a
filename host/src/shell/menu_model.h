#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/image_resource.h"
#include "shell/resource_table.h"

namespace quorvel::host {

enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };

std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);

// One node of a menu tree: a whole menu, a submenu or an item. The interface holds nodes by
// resource number; the menu bar is rebuilt from the tree whenever it changes.
struct MenuNode final : Resource {
  MenuKind kind = MenuKind::Item;
  std::string id;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;  // "CmdOrCtrl+Shift+K" style, empty for none
  std::string predefined;   // for predefined items: "Separator", "Copy", "Quit", …
  std::shared_ptr<ImageResource> icon;
  std::vector<std::shared_ptr<MenuNode>> children;
  std::uint32_t rid = 0;

  bool is_container() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
  bool contains(const MenuNode* node) const;  // this node or any descendant
};

std::shared_ptr<MenuNode> make_menu_node(MenuKind kind, std::string id, std::string text);
std::shared_ptr<MenuNode> make_predefined(std::string_view which, std::string text = {});

// Whether a predefined item is known, and the label it shows when none is given.
std::optional<std::string> predefined_label(std::string_view which);

// The desktop's standard menu bar: File, Edit, View, Window and Help.
std::shared_ptr<MenuNode> make_default_menu(std::string_view product_name);

// "CmdOrCtrl+Shift+K" → "<Primary><Shift>k" for GTK; empty when it cannot be read.
std::string gtk_accelerator(std::string_view accelerator);
// "&File" (the menu's mnemonic marker) → "_File" for GTK; a literal '_' is doubled.
std::string gtk_mnemonic(std::string_view text);

}  // namespace quorvel::host
