#include <gio/gio.h>

#include "core/url_policy.h"
#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

struct PendingLaunch {
  Reply reply;
  std::string what;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingLaunch> pending(static_cast<PendingLaunch*>(data));
  g_autoptr(GError) error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    pending->reply(CallResult::failure("cannot open " + pending->what + ": " +
                                       (error ? error->message : "unknown error")));
    return;
  }
  pending->reply(CallResult::success());
}

// Hands an address or a file to the desktop's default handler. Nothing here builds or runs a
// command line: the desktop launches the handler it has registered for the address.
void launch_default(const std::string& uri, std::string what, Reply reply) {
  auto pending = std::make_unique<PendingLaunch>(PendingLaunch{std::move(reply), std::move(what)});
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, on_launched,
                                          pending.release());
}

struct PendingReveal {
  Reply reply;
  std::string parent_uri;
  std::string path;
};

void on_show_items(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingReveal> pending(static_cast<PendingReveal*>(data));
  g_autoptr(GError) error = nullptr;
  g_autoptr(GVariant) answer = nullptr;
  if (source) answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (answer) {
    pending->reply(CallResult::success());
    return;
  }
  // No file manager answers on the session bus: open the folder holding the item instead.
  launch_default(pending->parent_uri, pending->path, std::move(pending->reply));
}

class OpenerService final : public TableService {
 public:
  explicit OpenerService(HostState& state) : TableService("opener"), state_(state) {
    on_async("open_url", [this](const Json& a, Reply r) { open_url(a, std::move(r)); });
    on_async("open_path", [this](const Json& a, Reply r) { open_path(a, std::move(r)); });
    on_async("reveal_item_in_dir", [this](const Json& a, Reply r) { reveal(a, std::move(r)); });
  }

 private:
  void open_url(const Json& args, Reply reply) {
    std::string url;
    try {
      url = string_arg(args, "url");
    } catch (const CallError& e) {
      return reply(CallResult::failure(e.what()));
    }
    if (!is_openable_url(url))
      return reply(CallResult::failure("opening " + url + " is not permitted"));
    const auto safe = without_attachment_fields(url);
    launch_default(safe, safe, std::move(reply));
  }

  std::optional<std::string> scoped(const Json& args, const Reply& reply) const {
    try {
      auto resolved = state_.scope.resolve(string_arg(args, "path"));
      if (resolved) return *std::move(resolved);
      reply(CallResult::failure(resolved.error()));
    } catch (const CallError& e) {
      reply(CallResult::failure(e.what()));
    }
    return std::nullopt;
  }

  void open_path(const Json& args, Reply reply) {
    const auto path = scoped(args, reply);
    if (!path) return;
    g_autoptr(GFile) file = g_file_new_for_path(path->c_str());
    g_autofree char* uri = g_file_get_uri(file);
    launch_default(uri, *path, std::move(reply));
  }

  void reveal(const Json& args, Reply reply) {
    const auto path = scoped(args, reply);
    if (!path) return;
    g_autoptr(GFile) file = g_file_new_for_path(path->c_str());
    g_autoptr(GFile) parent = g_file_get_parent(file);
    g_autofree char* uri = g_file_get_uri(file);
    g_autofree char* parent_uri = g_file_get_uri(parent ? parent : file);
    auto pending =
        std::make_unique<PendingReveal>(PendingReveal{std::move(reply), parent_uri, *path});

    // Without a session bus address GLib would try to auto-launch one; go straight to the
    // fallback instead.
    g_autoptr(GDBusConnection) bus = g_getenv("DBUS_SESSION_BUS_ADDRESS")
                                         ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                                         : nullptr;
    if (!bus) {
      on_show_items(nullptr, nullptr, pending.release());
      return;
    }
    const char* uris[] = {uri, nullptr};
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                           nullptr, on_show_items, pending.release());
  }

  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_opener_service(HostState& state) {
  return std::make_unique<OpenerService>(state);
}

}  // namespace quorvel::host
