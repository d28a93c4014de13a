#pragma once

#include <memory>

#include "shell/host_state.h"
#include "shell/service.h"

namespace quorvel::host {

// Factories of the host services, one file each.
std::unique_ptr<HostService> make_updater_service(HostState& state);
std::unique_ptr<HostService> make_process_service(HostState& state);
std::unique_ptr<HostService> make_fs_service(HostState& state);
std::unique_ptr<HostService> make_dialog_service(HostState& state);
std::unique_ptr<HostService> make_opener_service(HostState& state);
std::unique_ptr<HostService> make_path_service(HostState& state);
std::unique_ptr<HostService> make_event_service(HostState& state);
std::unique_ptr<HostService> make_window_service(HostState& state);
std::unique_ptr<HostService> make_webview_service(HostState& state);
std::unique_ptr<HostService> make_app_service(HostState& state);
std::unique_ptr<HostService> make_resources_service(HostState& state);
std::unique_ptr<HostService> make_image_service(HostState& state);
std::unique_ptr<HostService> make_tray_service(HostState& state);
std::unique_ptr<HostService> make_channel_service(HostState& state);

}  // namespace quorvel::host
