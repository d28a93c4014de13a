#include <gtk/gtk.h>

#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "error") return GTK_MESSAGE_ERROR;
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  return GTK_MESSAGE_INFO;
}

// Keeps the reply until the dialog answers.
struct PendingDialog {
  Reply reply;
  bool multiple = false;
};

void add_filters(GtkFileChooser* chooser, const Json& args) {
  const auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return;
  for (const auto& filter : *it) {
    if (!filter.is_object()) continue;
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.value("name", std::string()).c_str());
    if (const auto ext = filter.find("extensions"); ext != filter.end() && ext->is_array()) {
      for (const auto& e : *ext) {
        if (!e.is_string()) continue;
        const auto pattern =
            e.get<std::string>() == "*" ? std::string("*") : "*." + e.get<std::string>();
        gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

void apply_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path,
                        bool saving) {
  if (!path || path->empty()) return;
  if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, path->c_str());
    return;
  }
  g_autofree char* dir = g_path_get_dirname(path->c_str());
  g_autofree char* base = g_path_get_basename(path->c_str());
  if (g_file_test(dir, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, dir);
  if (saving) {
    gtk_file_chooser_set_current_name(chooser, base);
  } else if (g_file_test(path->c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, path->c_str());
  }
}

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  Json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    Json paths = Json::array();
    for (GSList* f = files; f; f = f->next) {
      paths.push_back(static_cast<char*>(f->data));
    }
    g_slist_free_full(files, g_free);
    if (pending->multiple) {
      result = std::move(paths);
    } else if (!paths.empty()) {
      result = paths.front();
    }
  }
  pending->reply(CallResult::success(std::move(result)));
  g_object_unref(dialog);  // the reference taken when the dialog was shown
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->reply(CallResult::success(response == GTK_RESPONSE_OK));
}

// Native message boxes and file choosers, modal to the main window. They answer when the user
// closes them; a cancelled chooser answers null.
class DialogService final : public TableService {
 public:
  explicit DialogService(HostState& state) : TableService("dialog"), state_(state) {
    on_async("message", [this](const Json& a, Reply r) { message(a, std::move(r)); });
    on_async("open", [this](const Json& a, Reply r) { choose(a, std::move(r), false); });
    on_async("save", [this](const Json& a, Reply r) { choose(a, std::move(r), true); });
  }

 private:
  void message(const Json& args, Reply reply) {
    std::string text;
    std::optional<std::string> title, kind, ok_label;
    try {
      text = string_arg(args, "message");
      title = optional_string_arg(args, "title");
      kind = optional_string_arg(args, "kind");
      ok_label = optional_string_arg(args, "okLabel");
    } catch (const CallError& e) {
      return reply(CallResult::failure(e.what()));
    }
    GtkWidget* dialog = gtk_message_dialog_new(state_.window, GTK_DIALOG_MODAL, message_type(kind),
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label ? ok_label->c_str() : "_OK",
                          GTK_RESPONSE_OK);
    gtk_window_set_title(GTK_WINDOW(dialog),
                         title ? title->c_str() : state_.context.product_name.c_str());
    auto pending = std::make_unique<PendingDialog>(PendingDialog{std::move(reply)});
    g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), pending.release());
    gtk_widget_show(dialog);
  }

  void choose(const Json& args, Reply reply, bool saving) {
    bool directory = false, multiple = false;
    std::optional<std::string> title, default_path;
    try {
      directory = !saving && bool_arg(args, "directory", false);
      multiple = !saving && bool_arg(args, "multiple", false);
      title = optional_string_arg(args, "title");
      default_path = optional_string_arg(args, "defaultPath");
    } catch (const CallError& e) {
      return reply(CallResult::failure(e.what()));
    }
    const auto action = saving      ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* fallback_title = saving ? "Save" : directory ? "Choose a folder" : "Open";
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title ? title->c_str() : fallback_title, state_.window, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    if (!directory) add_filters(chooser, args);
    apply_default_path(chooser, default_path, saving);
    auto pending = std::make_unique<PendingDialog>(PendingDialog{std::move(reply), multiple});
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

  HostState& state_;
};

}  // namespace

std::unique_ptr<HostService> make_dialog_service(HostState& state) {
  return std::make_unique<DialogService>(state);
}

}  // namespace quorvel::host
