#pragma once

#include <cstdint>

#include "shell/host_state.h"
#include "shell/service.h"

namespace quorvel::host {

// Carries streamed results (such as download progress) to the page. The page names a channel by
// a number it chose and passes it in a call's arguments; each message arrives as the DOM event
// "quorvel:host-channel" with {channel, index, message}, indices counting up from 0.
class ChannelService final : public HostService {
 public:
  explicit ChannelService(HostState& state) : state_(state) {}
  std::string_view name() const override { return "channel"; }
  void call(std::string_view operation, const Json&, Reply reply) override {
    reply(CallResult::failure("channel." + std::string(operation) + " is not supported"));
  }

  void send(std::uint64_t channel, std::uint64_t index, const Json& message) const {
    state_.page.dispatch(PageDispatcher::kChannelName,
                         Json{{"channel", channel}, {"index", index}, {"message", message}});
  }

 private:
  HostState& state_;
};

}  // namespace quorvel::host
