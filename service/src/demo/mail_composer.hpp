// Writes demo messages and files them into the demo mailboxes that take part: the sender's copy
// under Sent, each demo recipient's copy where the filing says. Conversations keep their
// subjects, quotes and In-Reply-To/References chains consistent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo_cast.hpp"
#include "demo_data.hpp"
#include "mailbox_assembly.hpp"
#include "mime_writer.hpp"
#include "random_source.hpp"

namespace quorvel::demo {

// Where and how the demo mailboxes keep a message.
struct Filing {
  std::string folder = "INBOX";                        // received copies
  std::array<std::string, kMailboxCount> ownerFolder;  // per mailbox, overrides `folder`
  std::string sentFolder = "Sent";                     // the sender's own copy
  std::vector<std::string> labels;                     // received copies
  bool labelSentCopy = false;
  bool flagged = false;
  std::optional<bool> seen;  // by default recent mail is more often unread
  // Filled in when missing: Trash copies get a time within the last 30 days, snoozed copies a
  // wake-up time in the coming days.
  std::optional<std::int64_t> trashedAt, snoozeUntil;
};

class MailComposer {
 public:
  MailComposer(const DemoOptions& options, MailboxAssembly& assembly);

  const Cast& cast() const { return cast_; }
  std::int64_t now() const { return now_; }
  std::uint32_t seed() const { return seed_; }
  MailboxAssembly& assembly() { return assembly_; }
  const MimeWriter& writer() const { return writer_; }

  // `daysAgo` days before today at a local wall-clock time; never later than a minute before
  // now.
  std::int64_t at(int daysAgo, int hour, int minute, std::string_view zone = "Europe/Berlin") const;
  std::int64_t minutesAgo(int minutes) const { return now_ - std::int64_t{minutes} * 60; }

  Envelope envelope(const Person& from, const std::vector<const Person*>& to, std::string subject,
                    std::int64_t date, const std::vector<const Person*>& cc = {});

  // A fresh tag for multipart boundaries.
  std::string boundaryTag() { return "m" + std::to_string(++boundaries_); }

  void send(const Envelope& envelope, const BodyContent& body, const Filing& filing = {});
  // The same with a body already written by MimeWriter::body.
  void sendWritten(const Envelope& envelope, const std::string& body, const Filing& filing);

  // A draft in the sender's Drafts folder; nothing is delivered.
  void saveDraft(const Envelope& envelope, const BodyContent& body, const Filing& filing = {});
  void saveDraftWritten(const Envelope& envelope, const std::string& body, const Filing& filing);
  // A message that the service sends at `envelope.date`.
  void schedule(const Envelope& envelope, const BodyContent& body);

  // The source of a message as written, without filing it (for forwarding as an attachment).
  std::string write(const Envelope& envelope, const BodyContent& body);

 private:
  std::string newMessageId(const Person& sender, std::int64_t date);
  bool seenByAge(std::int64_t receivedAt);
  void file(int owner, const std::string& raw, const Envelope& envelope, const Filing& filing,
            bool sentByOwner);

  const Cast& cast_;
  MailboxAssembly& assembly_;
  MimeWriter writer_;
  std::int64_t now_;
  std::uint32_t seed_;
  RandomSource random_;
  std::uint64_t messageCounter_ = 0;
  std::uint64_t boundaries_ = 0;
};

// One conversation: every participant receives every message, so each demo mailbox that takes
// part holds the whole chain and every In-Reply-To points at a message it has.
class Conversation {
 public:
  Conversation(MailComposer& composer, std::string subject, std::vector<const Person*> participants,
               Filing filing);

  // The next message: addressed to the previous sender (the first one to the second
  // participant), everyone else in Cc; the text quotes the previous message.
  const Envelope& post(const Person& sender, std::int64_t date, BodyContent body,
                       const Filing* filing = nullptr);

  // An unsent reply to the last message, kept in the sender's Drafts.
  void draftReply(const Person& sender, std::int64_t date, BodyContent body);

  const Envelope& last() const { return last_; }
  const std::string& lastText() const { return lastText_; }
  const std::string& subject() const { return subject_; }
  std::int64_t lastDate() const { return last_.date; }

 private:
  Envelope replyEnvelope(const Person& sender, std::int64_t date);
  BodyContent withQuote(const Person& sender, BodyContent body) const;

  MailComposer& composer_;
  std::string subject_;
  std::vector<const Person*> participants_;
  Filing filing_;
  Envelope last_;
  const Person* lastSender_ = nullptr;
  std::string lastText_;
  std::vector<std::string> chain_;
};

}  // namespace quorvel::demo
