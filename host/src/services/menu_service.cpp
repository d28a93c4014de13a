#include "services/menu_service.h"

#include <algorithm>

#include "services/service_factories.h"

namespace quorvel::host {
namespace {

std::vector<std::uint32_t> rid_list(const Json& args, std::string_view key) {
  const auto it = args.find(key);
  std::vector<std::uint32_t> out;
  if (it == args.end() || it->is_null()) return out;
  if (!it->is_array())
    throw CallError("argument '" + std::string(key) + "' must be a list of items");
  for (const auto& item : *it) {
    // An item is given by its number, or by a record carrying it ({rid, …}).
    const Json& rid = item.is_object() ? item.value("rid", Json(nullptr)) : item;
    if (!rid.is_number_unsigned() || rid.get<std::uint64_t>() == 0 ||
        rid.get<std::uint64_t>() > UINT32_MAX) {
      throw CallError("invalid menu item in '" + std::string(key) + "'");
    }
    out.push_back(rid.get<std::uint32_t>());
  }
  return out;
}

}  // namespace

MenuService::MenuService(HostState& state, MenuBar& bar)
    : TableService("menu"), state_(state), bar_(bar) {
  on("new", [this](const Json& a) { return create(a); });
  on("create_default",
     [this](const Json&) { return descriptor(make_default_menu(state_.context.product_name)); });
  on("append", [this](const Json& a) { return insert_items(a, SIZE_MAX); });
  on("prepend", [this](const Json& a) { return insert_items(a, 0); });
  on("insert", [this](const Json& a) {
    const auto position = int_arg(a, "position");
    if (position < 0) throw CallError("position must not be negative");
    return insert_items(a, static_cast<std::size_t>(position));
  });
  on("remove", [this](const Json& a) {
    auto parent = container(a);
    auto item = node(rid_arg(a, "item"));
    auto& kids = parent->children;
    const auto it = std::find(kids.begin(), kids.end(), item);
    if (it == kids.end()) throw CallError("the item is not in this menu");
    kids.erase(it);
    touched();
    return Json(nullptr);
  });
  on("remove_at", [this](const Json& a) {
    auto parent = container(a);
    const auto position = int_arg(a, "position");
    auto& kids = parent->children;
    if (position < 0 || static_cast<std::size_t>(position) >= kids.size()) return Json(nullptr);
    auto removed = kids[static_cast<std::size_t>(position)];
    kids.erase(kids.begin() + position);
    touched();
    return descriptor(removed);
  });
  on("items", [this](const Json& a) {
    Json out = Json::array();
    for (const auto& child : container(a)->children) out.push_back(descriptor(child));
    return out;
  });
  on("get", [this](const Json& a) {
    const auto id = string_arg(a, "id");
    for (const auto& child : container(a)->children) {
      if (child->id == id) return descriptor(child);
    }
    return Json(nullptr);
  });
  on("popup", [this](const Json& a) {
    auto menu = container(a);
    std::optional<std::pair<int, int>> at;
    if (const auto& p = object_arg(a, "at"); !p.is_null())
      at = {{static_cast<int>(int_arg(p, "x")), static_cast<int>(int_arg(p, "y"))}};
    bar_.popup(*menu, at);
    return Json(nullptr);
  });
  on("text", [this](const Json& a) { return Json(node(rid_arg(a, "rid"))->text); });
  on("set_text", [this](const Json& a) {
    node(rid_arg(a, "rid"))->text = string_arg(a, "text");
    touched();
    return Json(nullptr);
  });
  on("is_enabled", [this](const Json& a) { return Json(node(rid_arg(a, "rid"))->enabled); });
  on("set_enabled", [this](const Json& a) {
    node(rid_arg(a, "rid"))->enabled = bool_arg(a, "enabled", true);
    touched();
    return Json(nullptr);
  });
  on("is_checked", [this](const Json& a) { return Json(checkable(a)->checked); });
  on("set_checked", [this](const Json& a) {
    checkable(a)->checked = bool_arg(a, "checked", false);
    touched();
    return Json(nullptr);
  });
  on("set_accelerator", [this](const Json& a) {
    const auto accel = optional_string_arg(a, "accelerator").value_or("");
    if (!accel.empty() && gtk_accelerator(accel).empty())
      throw CallError("unknown accelerator: " + accel);
    node(rid_arg(a, "rid"))->accelerator = accel;
    touched();
    return Json(nullptr);
  });
  on("set_icon", [this](const Json& a) {
    auto item = node(rid_arg(a, "rid"));
    if (item->kind != MenuKind::Icon) throw CallError("only icon items carry an icon");
    item->icon = icon(a, "icon");
    touched();
    return Json(nullptr);
  });
  on("set_as_app_menu", [this](const Json& a) { return show(a); });
  on("set_as_window_menu", [this](const Json& a) { return show(a); });
  // The window-list and help menus of the other desktop have no counterpart here; the help
  // submenu already sits last in the menu bar.
  for (const char* op : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    on(op, [this](const Json& a) {
      container(a);
      return Json(nullptr);
    });
  }
}

Result<Done> MenuService::init() {
  if (!bar_.menu()) bar_.set_menu(make_default_menu(state_.context.product_name));
  return Result<Done>::ok({});
}

Json MenuService::descriptor(const std::shared_ptr<MenuNode>& item) {
  // A node whose number was released but that still sits in a menu gets a fresh number.
  if (item->rid == 0 || state_.resources.get<MenuNode>(item->rid) != item) {
    item->rid = state_.resources.add(item);
  }
  return Json{{"rid", item->rid}, {"id", item->id}, {"kind", menu_kind_name(item->kind)}};
}

std::shared_ptr<MenuNode> MenuService::node(std::uint32_t rid) const {
  auto found = state_.resources.get<MenuNode>(rid);
  if (!found) throw CallError("no menu item with this id");
  return found;
}

std::shared_ptr<MenuNode> MenuService::container(const Json& args) const {
  auto found = node(rid_arg(args, "rid"));
  if (!found->is_container()) throw CallError("the item is not a menu or submenu");
  return found;
}

std::shared_ptr<MenuNode> MenuService::checkable(const Json& args) const {
  auto found = node(rid_arg(args, "rid"));
  if (found->kind != MenuKind::Check) throw CallError("the item is not a check item");
  return found;
}

std::shared_ptr<ImageResource> MenuService::icon(const Json& args, std::string_view key) const {
  const auto it = args.find(key);
  if (it == args.end() || it->is_null()) return nullptr;
  auto image = state_.resources.get<ImageResource>(rid_arg(args, key));
  if (!image) throw CallError("no image with this id");
  return image;
}

Json MenuService::create(const Json& args) {
  const auto kind = menu_kind_from_name(string_arg(args, "kind"));
  if (!kind) throw CallError("unknown menu item kind: " + string_arg(args, "kind"));
  const Json& options = object_arg(args, "options");
  const Json& opts = options.is_null() ? Json::object() : options;
  std::shared_ptr<MenuNode> item;
  if (*kind == MenuKind::Predefined) {
    const auto which = string_arg(opts, "item");
    if (!predefined_label(which)) throw CallError("unknown predefined item: " + which);
    item = make_predefined(which, optional_string_arg(opts, "text").value_or(""));
  } else {
    item = make_menu_node(*kind, optional_string_arg(opts, "id").value_or(""),
                          optional_string_arg(opts, "text").value_or(""));
    item->enabled = bool_arg(opts, "enabled", true);
    item->checked = bool_arg(opts, "checked", false);
    if (const auto accel = optional_string_arg(opts, "accelerator"); accel && !accel->empty()) {
      if (gtk_accelerator(*accel).empty()) throw CallError("unknown accelerator: " + *accel);
      item->accelerator = *accel;
    }
    if (*kind == MenuKind::Icon) item->icon = icon(opts, "icon");
  }
  if (item->is_container()) add_children(item, rid_list(opts, "items"), SIZE_MAX);
  return descriptor(item);
}

void MenuService::add_children(const std::shared_ptr<MenuNode>& parent,
                               const std::vector<std::uint32_t>& rids, std::size_t position) {
  std::vector<std::shared_ptr<MenuNode>> items;
  for (const auto rid : rids) {
    auto item = node(rid);
    if (item->kind == MenuKind::Menu)
      throw CallError("a menu cannot hold another menu; use a submenu");
    if (item->contains(parent.get())) throw CallError("a menu cannot contain itself");
    items.push_back(std::move(item));
  }
  auto& kids = parent->children;
  position = std::min(position, kids.size());
  kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
}

Json MenuService::insert_items(const Json& args, std::size_t position) {
  add_children(container(args), rid_list(args, "items"), position);
  touched();
  return Json(nullptr);
}

Json MenuService::show(const Json& args) {
  auto menu = node(rid_arg(args, "rid"));
  if (menu->kind != MenuKind::Menu) throw CallError("only a menu can be shown in the window");
  auto previous = bar_.set_menu(menu);
  return previous ? descriptor(previous) : Json(nullptr);
}

void MenuService::touched() {
  bar_.changed();
}

std::unique_ptr<HostService> make_menu_service(HostState& state, MenuBar& bar) {
  return std::make_unique<MenuService>(state, bar);
}

}  // namespace quorvel::host
