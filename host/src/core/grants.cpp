#include "core/grants.h"

namespace quorvel::host {

GrantTable GrantTable::main_window() {
  return GrantTable(Table{
      {"app",
       {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener",
        "remove_listener"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"window",
       {"available_monitors",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "monitor_from_point",
        "scale_factor",
        "theme",
        "set_theme",
        "title",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "internal_toggle_maximize"}},
      {"webview",
       {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
      {"menu",
       {"new",
        "create_default",
        "append",
        "prepend",
        "insert",
        "remove",
        "remove_at",
        "items",
        "get",
        "popup",
        "text",
        "set_text",
        "is_enabled",
        "set_enabled",
        "is_checked",
        "set_checked",
        "set_accelerator",
        "set_icon",
        "set_as_app_menu",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_as_help_menu_for_nsapp"}},
      {"tray",
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_title", "set_tooltip", "set_visible", "set_show_menu_on_left_click",
        "set_temp_dir_path"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"dialog", {"message", "open", "save"}},
      {"fs",
       {"mkdir", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
        "read_text_file_lines_next", "write_text_file", "copy_file", "rename", "remove", "exists"}},
      {"opener", {"open_url", "open_path", "reveal_item_in_dir"}},
      {"process", {"restart"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  });
}

bool GrantTable::allows(std::string_view service, std::string_view operation) const {
  const auto it = table_.find(service);
  return it != table_.end() && it->second.contains(operation);
}

Result<Done> GrantTable::check(std::string_view service, std::string_view operation) const {
  if (allows(service, operation)) return Result<Done>::ok({});
  return Result<Done>::fail(std::string(service) + "." + std::string(operation) +
                            " is not permitted");
}

}  // namespace quorvel::host
