#include "demo_data.hpp"

#include <array>

#include "everyday_mail.hpp"
#include "mail_composer.hpp"
#include "mailbox_assembly.hpp"
#include "showcase_mail.hpp"

namespace quorvel::demo {
namespace {

// Every everyday letter is different in the realistic mailboxes; large benchmark mailboxes
// reuse a fixed set per kind so that their bodies are written only once.
constexpr std::size_t kRealisticVariants = 1'000'000;
constexpr std::size_t kLargeMailboxVariants = 128;

struct Profile {
  std::vector<std::string> customFolders;
  std::vector<SeedLabel> labels;
};

Profile profileOf(int owner) {
  if (owner == 0) {
    return {{"Projects", "Projects/Website", "Receipts"},
            {{"work", "Work", "#1a73e8"},
             {"family", "Family", "#34a853"},
             {"travel", "Travel", "#f9ab00"},
             {"finance", "Finance", "#a142f4"},
             {"newsletters", "Newsletters", "#e8710a"}}};
  }
  return {{"Projects", "Projects/Aegean Tiles", "Receipts"},
          {{"work", "Work", "#1a73e8"},
           {"family", "Family", "#34a853"},
           {"travel", "Travel", "#f9ab00"},
           {"finance", "Finance", "#a142f4"},
           {"inspiration", "Inspiration", "#0b8043"}}};
}

}  // namespace

std::vector<SeedMailbox> generateDemoMailboxes(const DemoOptions& options) {
  MailboxAssembly assembly;
  MailComposer composer(options, assembly);
  writeShowcaseMail(composer);

  std::array<std::size_t, kMailboxCount> targets{};
  if (options.messagesPerMailbox > 0) {
    targets.fill(options.messagesPerMailbox);
  } else {
    RandomSource sizes(options.seed, 0x5123);
    targets = {500 + sizes.below(41), 420 + sizes.below(41)};
  }
  assembly.trimTo(targets);

  EverydayMail everyday(
      composer, options.messagesPerMailbox > 0 ? kLargeMailboxVariants : kRealisticVariants);
  std::vector<SeedMailbox> mailboxes;
  for (int owner = 0; owner < kMailboxCount; ++owner) {
    everyday.fillTo(owner, targets[owner]);
    const Person& self = composer.cast().owner(owner);
    Profile profile = profileOf(owner);
    SeedMailbox mailbox;
    mailbox.address = self.email();
    mailbox.displayName = self.name();
    mailbox.customFolders = std::move(profile.customFolders);
    mailbox.labels = std::move(profile.labels);
    mailbox.messages = assembly.takeMessages(owner);
    mailbox.scheduled = assembly.takeScheduled(owner);
    mailboxes.push_back(std::move(mailbox));
  }
  return mailboxes;
}

}  // namespace quorvel::demo
