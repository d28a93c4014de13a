#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/mailbox_seeder.hpp"

namespace quorvel::service::app {

// The demo mailboxes made by the demo data generator (`messagesPerMailbox` 0
// = its realistic default), or nothing when the generator is not built in.
std::optional<std::vector<SeedMailboxInput>> demoMailboxes(std::int64_t now,
                                                           std::size_t messagesPerMailbox);

}  // namespace quorvel::service::app
