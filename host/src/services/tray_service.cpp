#include "services/service_factories.h"
#include "services/table_service.h"

namespace quorvel::host {
namespace {

// GTK 3 offers only the deprecated status icon, which most current Linux desktops no longer
// show; the tray operations are refused with a clear reason instead of pretending to work.
class TrayService final : public TableService {
 public:
  TrayService() : TableService("tray") {
    for (const char* op : {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template",
                           "set_menu", "set_title", "set_tooltip", "set_visible",
                           "set_show_menu_on_left_click", "set_temp_dir_path"}) {
      on(op, [](const Json&) -> Json {
        throw CallError("The tray icon is not available on this platform");
      });
    }
  }
};

}  // namespace

std::unique_ptr<HostService> make_tray_service(HostState&) {
  return std::make_unique<TrayService>();
}

}  // namespace quorvel::host
