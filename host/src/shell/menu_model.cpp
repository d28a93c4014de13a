#include "shell/menu_model.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <utility>

namespace quorvel::host {
namespace {

constexpr std::array<std::pair<std::string_view, MenuKind>, 6> kKinds{{
    {"Menu", MenuKind::Menu},
    {"Submenu", MenuKind::Submenu},
    {"MenuItem", MenuKind::Item},
    {"Check", MenuKind::Check},
    {"Icon", MenuKind::Icon},
    {"Predefined", MenuKind::Predefined},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kPredefined{{
    {"Separator", ""},
    {"Copy", "&Copy"},
    {"Cut", "Cu&t"},
    {"Paste", "&Paste"},
    {"SelectAll", "Select &All"},
    {"Undo", "&Undo"},
    {"Redo", "&Redo"},
    {"Minimize", "Mi&nimize"},
    {"Maximize", "Ma&ximize"},
    {"Fullscreen", "Toggle &Full Screen"},
    {"Hide", "&Hide"},
    {"HideOthers", "Hide &Others"},
    {"ShowAll", "Show &All"},
    {"CloseWindow", "&Close Window"},
    {"Quit", "&Quit"},
    {"About", "&About"},
    {"Services", "Services"},
}};

std::string next_id() {
  static std::atomic<unsigned> counter{0};
  return "quorvel-menu-" + std::to_string(++counter);
}

}  // namespace

std::string_view menu_kind_name(MenuKind kind) {
  for (const auto& [name, k] : kKinds) {
    if (k == kind) return name;
  }
  return "MenuItem";
}

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (const auto& [n, kind] : kKinds) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

bool MenuNode::contains(const MenuNode* node) const {
  if (node == this) return true;
  return std::any_of(children.begin(), children.end(),
                     [node](const auto& child) { return child->contains(node); });
}

std::shared_ptr<MenuNode> make_menu_node(MenuKind kind, std::string id, std::string text) {
  auto node = std::make_shared<MenuNode>();
  node->kind = kind;
  node->id = id.empty() ? next_id() : std::move(id);
  node->text = std::move(text);
  return node;
}

std::optional<std::string> predefined_label(std::string_view which) {
  for (const auto& [name, label] : kPredefined) {
    if (name == which) return std::string(label);
  }
  return std::nullopt;
}

std::shared_ptr<MenuNode> make_predefined(std::string_view which, std::string text) {
  auto node = make_menu_node(MenuKind::Predefined, {}, std::move(text));
  node->predefined = std::string(which);
  if (node->text.empty()) node->text = predefined_label(which).value_or(std::string(which));
  return node;
}

std::shared_ptr<MenuNode> make_default_menu(std::string_view product_name) {
  auto submenu = [](std::string text, std::initializer_list<std::string_view> items) {
    auto node = make_menu_node(MenuKind::Submenu, {}, std::move(text));
    for (const auto item : items) node->children.push_back(make_predefined(item));
    return node;
  };
  auto menu = make_menu_node(MenuKind::Menu, {}, {});
  menu->children = {
      submenu("&File", {"CloseWindow", "Quit"}),
      submenu("&Edit", {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"}),
      submenu("&View", {"Fullscreen"}),
      submenu("&Window", {"Minimize", "Maximize", "Separator", "CloseWindow"}),
      submenu("&Help", {}),
  };
  menu->children.back()->children.push_back(
      make_predefined("About", "&About " + std::string(product_name)));
  return menu;
}

std::string gtk_accelerator(std::string_view accelerator) {
  if (accelerator.empty()) return {};
  std::string out;
  std::size_t start = 0;
  while (start <= accelerator.size()) {
    auto end = accelerator.find('+', start);
    if (end == start && end + 1 == accelerator.size()) end = accelerator.size();  // "Ctrl++"
    if (end == std::string_view::npos) end = accelerator.size();
    std::string part(accelerator.substr(start, end - start));
    std::string lower = part;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool last = end >= accelerator.size();
    if (!last) {
      if (lower == "cmdorctrl" || lower == "commandorcontrol" || lower == "ctrl" ||
          lower == "control" || lower == "cmd" || lower == "command" || lower == "super" ||
          lower == "primary") {
        out += lower == "super" ? "<Super>" : "<Primary>";
      } else if (lower == "shift") {
        out += "<Shift>";
      } else if (lower == "alt" || lower == "option") {
        out += "<Alt>";
      } else {
        return {};
      }
    } else {
      if (part.empty()) return {};
      out += part.size() == 1 ? lower : part;
    }
    start = end + 1;
  }
  return out;
}

std::string gtk_mnemonic(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else {
        out += '_';
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quorvel::host
