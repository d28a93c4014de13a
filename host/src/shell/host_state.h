#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "core/fs_scope.h"
#include "shell/app_context.h"
#include "shell/event_hub.h"
#include "shell/page_dispatcher.h"
#include "shell/resource_table.h"

namespace quorvel::host {

// What the services share while the host runs. The window and view are filled in once the window
// exists; bridge calls only arrive after that.
struct HostState {
  HostState(const AppContext& ctx, std::vector<std::string> args, bool dev)
      : context(ctx), argv(std::move(args)), dev_mode(dev), events(page, ctx) {}

  const AppContext& context;
  FsScope scope{{}};              // the user's folders, set once the context is built
  std::vector<std::string> argv;  // to re-execute on restart
  // The executable's path read at start. An update replaces the file at this path, and
  // /proc/self/exe would keep pointing at the replaced one.
  std::string executable;
  bool dev_mode;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkBox* layout = nullptr;  // holds the menu bar above the view
  PageDispatcher page;
  EventHub events;
  ResourceTable resources;
};

}  // namespace quorvel::host
