#include "core/grants.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(Grants, EveryOperationTheInterfaceIsPromisedIsAllowed) {
  const auto grants = GrantTable::main_window();
  const struct {
    std::string_view service;
    std::vector<std::string_view> operations;
  } expected[] = {
      {"app",
       {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener",
        "remove_listener"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"window",
       {"inner_size", "outer_position", "scale_factor", "theme", "set_theme", "title", "is_maximized",
        "is_focused", "available_monitors", "monitor_from_point", "internal_toggle_maximize"}},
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
       {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_visible"}},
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
  };
  for (const auto& service : expected) {
    for (const auto op : service.operations) {
      EXPECT_TRUE(grants.check(service.service, op)) << service.service << "." << op;
    }
  }
}

TEST(Grants, EverythingElseIsRefusedWithItsName) {
  const auto grants = GrantTable::main_window();
  const std::pair<std::string_view, std::string_view> refused[] = {
      {"fs", "write_file"},
      {"fs", "open"},
      {"fs", "read"},
      {"fs", "write"},
      {"fs", "seek"},
      {"fs", "stat"},
      {"fs", "truncate"},
      {"fs", "watch"},
      {"process", "exit"},
      {"shell", "execute"},
      {"window", "set_size"},
      {"window", "close"},
      {"window", "set_min_size"},
      {"FS", "mkdir"},
      {"fs", "MKDIR"},
      {"", ""},
  };
  for (const auto& [service, op] : refused) {
    const auto check = grants.check(service, op);
    EXPECT_FALSE(check) << service << "." << op;
    EXPECT_EQ(check.error(), std::string(service) + "." + std::string(op) + " is not permitted");
  }
}

}  // namespace
}  // namespace quorvel::host
