#pragma once

#include <string>
#include <vector>

#include "core/asset_catalog.h"
#include "core/content_policy.h"
#include "core/grants.h"
#include "core/result.h"
#include "shell/embedded_assets.h"

namespace quorvel::host {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0, height = 0;          // initial inner size, logical pixels
  int min_width = 0, min_height = 0;  // enforced minimum inner size
  bool centered = true;
  bool resizable = true;
  bool decorated = true;
  bool shadow = true;
  bool closable = true;
  bool minimizable = true;
  bool maximizable = true;
  bool visible = true;
  bool focused = true;
  bool maximized = false;
  bool fullscreen = false;
  bool always_on_top = false;
  std::string start_page;  // asset path loaded into the window
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;  // tried in order; may hold {{…}} template variables
  std::string public_key;              // minisign public key (Base64 of the key file)
  std::string windows_install_mode;
};

// Everything fixed at build time. Built once before the window opens and read-only afterwards.
struct AppContext {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string package_name;
  std::string author;
  std::string description;
  std::string bundle_type;
  std::vector<WindowConfig> windows;
  int dev_server_port = 0;
  std::vector<std::string> bundle_icons;
  IconPixels window_icon;
  std::vector<PolicyDirective> security_policy;
  AssetCatalog assets;
  GrantTable grants = GrantTable::main_window();
  UpdaterSettings updater;

  const WindowConfig& main_window() const { return windows.front(); }
  std::string dev_server_origin() const;
};

Result<AppContext> build_app_context();

// Builds the context on a thread of its own with a large stack (the tables are big) and waits.
Result<AppContext> build_app_context_on_own_thread();

}  // namespace quorvel::host
