#include "services/channel_service.h"

#include "services/service_factories.h"

namespace quorvel::host {

std::unique_ptr<HostService> make_channel_service(HostState& state) {
  return std::make_unique<ChannelService>(state);
}

}  // namespace quorvel::host
