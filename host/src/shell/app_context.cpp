#include "shell/app_context.h"

#include <pthread.h>

#include <cstring>
#include <memory>

#include "host_build_config.h"

namespace quorvel::host {

std::string AppContext::dev_server_origin() const {
  return "http://localhost:" + std::to_string(dev_server_port);
}

Result<AppContext> build_app_context() {
  AppContext ctx;
  ctx.product_name = "Quorvel Mail";
  ctx.version = QUORVEL_HOST_VERSION;
  ctx.identifier = "com.quorvel.mail";
  ctx.package_name = "quorvel-mail";
  ctx.author = "Quorvel";
  ctx.description = "Quorvel Mail desktop client";
  // A release of the desktop app is its single executable with the interface inside.
  ctx.bundle_type = "executable";
  ctx.dev_server_port = 7004;
  ctx.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                      "icons/icon.icns", "icons/icon.ico"};

  WindowConfig main;
  main.label = "main";
  main.title = "Quorvel Mail";
  main.width = 1280;
  main.height = 800;
  main.min_width = 880;
  main.min_height = 560;
  main.start_page = "/index.html";
  ctx.windows.push_back(main);

  ctx.window_icon = generated::window_icon();
  if (ctx.window_icon.rgba.size() !=
      static_cast<std::size_t>(ctx.window_icon.width) * ctx.window_icon.height * 4) {
    return Result<AppContext>::fail("the embedded window icon has an inconsistent size");
  }

  ctx.security_policy = base_policy_directives({.api_host = "api.quorvel.com",
                                                .service_domain = "quorvel.com",
                                                .font_style_host = "fonts.googleapis.com",
                                                .font_file_host = "fonts.gstatic.com"});
  ctx.assets = AssetCatalog(generated::assets(), generated::script_hashes());
  if (!ctx.assets.find(main.start_page)) {
    return Result<AppContext>::fail("the embedded interface has no " + main.start_page);
  }

  ctx.updater.endpoints = {
      "https://releases.quorvel.com/mail/latest.json",
      "https://api.quorvel.com/api/mail-app/updates/{{target}}-{{arch}}/{{current_version}}",
  };
  ctx.updater.public_key = QUORVEL_UPDATER_PUBKEY;
  ctx.updater.windows_install_mode = "passive";
  return Result<AppContext>::ok(std::move(ctx));
}

namespace {

struct BuildJob {
  std::unique_ptr<Result<AppContext>> result;
};

void* build_on_thread(void* data) {
  auto* job = static_cast<BuildJob*>(data);
  try {
    job->result = std::make_unique<Result<AppContext>>(build_app_context());
  } catch (const std::exception& e) {
    job->result = std::make_unique<Result<AppContext>>(Result<AppContext>::fail(e.what()));
  }
  return nullptr;
}

}  // namespace

Result<AppContext> build_app_context_on_own_thread() {
  constexpr std::size_t kStack = 8 * 1024 * 1024;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return Result<AppContext>::fail("pthread_attr_init failed");
  auto destroy = [](pthread_attr_t* a) { pthread_attr_destroy(a); };
  std::unique_ptr<pthread_attr_t, decltype(destroy)> attr_guard(&attr, destroy);
  if (const int rc = pthread_attr_setstacksize(&attr, kStack); rc != 0) {
    return Result<AppContext>::fail(std::string("cannot set the stack size: ") + std::strerror(rc));
  }
  BuildJob job;
  pthread_t thread;
  if (const int rc = pthread_create(&thread, &attr, build_on_thread, &job); rc != 0) {
    return Result<AppContext>::fail(std::string("cannot start the context thread: ") +
                                    std::strerror(rc));
  }
  pthread_join(thread, nullptr);
  if (!job.result) return Result<AppContext>::fail("the context thread ended without a result");
  return std::move(*job.result);
}

}  // namespace quorvel::host
