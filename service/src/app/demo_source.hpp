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

// The address book of the demo mailbox at `index` (0: demo@, 1: demo2@); empty
// when the generator is not built in.
std::vector<SeedContactInput> demoAddressBook(int index);

}  // namespace quorvel::service::app
