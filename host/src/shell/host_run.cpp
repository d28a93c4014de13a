#include "shell/host_run.h"

#include <gtk/gtk.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/service_address.h"
#include "services/menu_service.h"
#include "services/service_factories.h"
#include "shell/app_context.h"
#include "shell/asset_scheme.h"
#include "shell/bridge.h"
#include "shell/downloads.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell/navigation_policy.h"
#include "shell/service_registry.h"
#include "shell/startup_timing.h"
#include "shell/web_runtime.h"

namespace quorvel::host {
namespace {

[[noreturn]] void fatal(const std::string& cause) {
  std::fprintf(stderr, "quorvel-mail: fatal: %s\n", cause.c_str());
  std::abort();
}

bool dev_mode_requested(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    if (arg == "--dev") return true;
  }
  return g_strcmp0(g_getenv("QUORVEL_DEV"), "1") == 0;
}

std::string executable_path() {
  g_autofree char* path = g_file_read_link("/proc/self/exe", nullptr);
  return path ? std::string(path) : std::string();
}

}  // namespace

void run(int argc, char** argv, AutomationHooks* automation) {
  mark_process_start();
  const std::vector<std::string> args(argv, argv + argc);
  const auto service = choose_service_address(args, g_getenv("QUORVEL_SERVICE_URL"));
  if (!service.error.empty()) {
    std::fprintf(stderr, "quorvel-mail: %s\n", service.error.c_str());
    std::exit(2);
  }

  // 1. The application builder: the toolkit and the crypto library the bridge relies on.
  if (!gtk_init_check(&argc, &argv)) fatal("cannot open the display");
  if (sodium_init() < 0) fatal("libsodium failed to initialise");
  g_set_prgname("quorvel-mail");
  g_set_application_name("Quorvel Mail");

  // The services hold on to the context from registration on but read it only from step 6,
  // after step 3 has filled it in.
  AppContext context;
  HostState state(context, args, dev_mode_requested(args));
  state.executable = executable_path();

  // 2. Native services, in this order.
  ServiceRegistry services;
  services.add(make_updater_service(state));
  services.add(make_process_service(state));
  services.add(make_fs_service(state));
  services.add(make_dialog_service(state));
  services.add(make_opener_service(state));

  // 3. The context, on a thread of its own.
  auto built = build_app_context_on_own_thread();
  if (!built) {
    std::fprintf(stderr, "quorvel-mail: cannot build the application context: %s\n",
                 built.error().c_str());
    std::exit(101);
  }
  context = *std::move(built);
  // A service chosen at start must be reachable from the page.
  if (service.origin) {
    for (auto& directive : context.security_policy) {
      if (directive.name == "connect-src") directive.sources.push_back(*service.origin);
    }
  }
  mark_startup_step("context");
  state.scope = FsScope::for_current_user(context.identifier);

  // 4. The web runtime, the menu event handler and the desktop's standard menu.
  auto runtime = WebRuntime::create(context);
  if (!runtime) fatal("the web runtime cannot start: " + runtime.error());
  if (automation && automation->active()) automation->prepare(runtime->context());
  save_downloads_to_user_folder(runtime->context(), context.identifier,
                                [&state](const std::string& event, const Json& payload) {
                                  state.events.emit(event, payload);
                                });
  MenuBar menu_bar(state);
  menu_bar.set_menu(make_default_menu(context.product_name));

  // 5. The shell's services, then the channel for streamed results.
  services.add(make_path_service(state));
  services.add(make_event_service(state));
  services.add(make_window_service(state));
  services.add(make_webview_service(state));
  services.add(make_app_service(state));
  services.add(make_resources_service(state));
  services.add(make_image_service(state));
  services.add(make_menu_service(state, menu_bar));
  services.add(make_tray_service(state));
  services.add(make_channel_service(state));

  // 6. Initialise in registration order.
  if (auto ready = services.init_all(); !ready) fatal(ready.error());

  std::vector<std::string> origins{kAppOrigin};
  if (state.dev_mode) origins.push_back(context.dev_server_origin());
  Bridge bridge(state, services, origins);
  // The page learns a service address chosen at start the way the test build hands it one.
  std::string api_base = automation && automation->active() ? automation->api_base() : "";
  if (api_base.empty() && service.origin) api_base = *service.origin;
  if (auto installed = bridge.install(runtime->content(), api_base); !installed) {
    fatal(installed.error());
  }

  // 7. The window, loading the start page.
  if (auto opened = open_main_window(state, *runtime, automation); !opened) fatal(opened.error());
  NavigationPolicy navigation(services, origins);
  navigation.attach(state.view);
  menu_bar.attach();
  const std::string start = state.dev_mode
                                ? context.dev_server_origin() + "/"
                                : std::string(kAppOrigin) + context.main_window().start_page;
  webkit_web_view_load_uri(state.view, start.c_str());
  mark_startup_step("window");

  // 8. Until the window closes.
  gtk_main();
  std::exit(0);
}

}  // namespace quorvel::host
