#include "app/demo_source.hpp"

#if QUORVEL_HAVE_DEMO
#include "demo/demo_contacts.hpp"
#include "demo/demo_data.hpp"
#endif

namespace quorvel::service::app {

#if QUORVEL_HAVE_DEMO

std::optional<std::vector<SeedMailboxInput>> demoMailboxes(std::int64_t now,
                                                           std::size_t messagesPerMailbox) {
  quorvel::demo::DemoOptions options;
  options.now = now;
  options.messagesPerMailbox = messagesPerMailbox;
  std::vector<SeedMailboxInput> out;
  for (auto& mailbox : quorvel::demo::generateDemoMailboxes(options)) {
    SeedMailboxInput input;
    input.address = std::move(mailbox.address);
    input.displayName = std::move(mailbox.displayName);
    input.customFolders = std::move(mailbox.customFolders);
    for (auto& label : mailbox.labels) {
      input.labels.push_back(
          {std::move(label.slug), std::move(label.name), std::move(label.color)});
    }
    for (auto& message : mailbox.messages) {
      SeedMessageInput seed;
      seed.folder = std::move(message.folder);
      seed.raw = std::move(message.raw);
      seed.seen = message.seen;
      seed.flagged = message.flagged;
      seed.answered = message.answered;
      seed.draft = message.draft;
      seed.labels = std::move(message.labels);
      seed.receivedAt = message.receivedAt;
      seed.trashedAt = message.trashedAt;
      seed.snoozeUntil = message.snoozeUntil;
      input.messages.push_back(std::move(seed));
    }
    for (auto& scheduled : mailbox.scheduled) {
      input.scheduled.push_back({std::move(scheduled.raw), scheduled.sendAt});
    }
    out.push_back(std::move(input));
  }
  return out;
}

std::vector<SeedContactInput> demoAddressBook(int index) {
  std::vector<SeedContactInput> out;
  for (auto& contact : quorvel::demo::demoAddressBook(index)) {
    out.push_back({std::move(contact.firstName), std::move(contact.lastName),
                   std::move(contact.name), std::move(contact.email), std::move(contact.company),
                   std::move(contact.phone)});
  }
  return out;
}

#else

std::optional<std::vector<SeedMailboxInput>> demoMailboxes(std::int64_t, std::size_t) {
  return std::nullopt;
}

std::vector<SeedContactInput> demoAddressBook(int) { return {}; }

#endif

}  // namespace quorvel::service::app
