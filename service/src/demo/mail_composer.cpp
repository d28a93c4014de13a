/*
 * Turns demo envelopes and bodies into raw MIME messages and stages one copy per demo mailbox that
 * takes part, through MailboxAssembly::add. MailComposer holds the shared state: the fixed clock
 * now_, a seeded RandomSource, and counters for message ids and multipart boundaries. The random
 * source drives id suffixes, read state, trash times and snooze times. send and saveDraft render
 * the body with MimeWriter, then hand it to sendWritten and saveDraftWritten, which add headers
 * and file it. Conversation builds each reply's recipients, subject, quote and reference chain
 * from the previous post and feeds it back through the composer.
 */
#include "mail_composer.hpp"

#include <algorithm>
#include <cstdio>

#include "civil_time.hpp"
#include "mail_text.hpp"

namespace quorvel::demo {
namespace {

// Durations in seconds, matching the Unix timestamps used for every date here.
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// Lowercase base-36 digits, most significant first; the do-while makes zero come out as "0".
// Example: 1295 = 35*36 + 35 gives "zz".
std::string base36(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % 36]);
    value /= 36;
  } while (value != 0);
  return out;
}

// Takes the text after the last '@'. An address without one falls back to quorvel.test.
std::string domainOf(const std::string& email) {
  const std::size_t at = email.rfind('@');
  return at == std::string::npos ? "quorvel.test" : email.substr(at + 1);
}

}  // namespace

// All times derive from options.now rather than the system clock, so every date is relative to
// that instant.
MailComposer::MailComposer(const DemoOptions& options, MailboxAssembly& assembly)
    : cast_(demoCast()),
      assembly_(assembly),
      now_(options.now),
      seed_(options.seed),
      random_(options.seed, 0xC0FFEE) {}

// Finds the calendar day daysAgo days before now in the given zone, then the Unix time of
// hour:minute on that local day. The result is capped at one minute before now. Example: daysAgo 0
// at 23:00 when it is 10:00 locally yields now - 60.
std::int64_t MailComposer::at(int daysAgo, int hour, int minute, std::string_view zone) const {
  const TimeZoneInfo& info = timeZone(zone);
  const CivilTime day = localTime(info, now_ - std::int64_t{daysAgo} * kDay);
  const std::int64_t when = unixFromLocal(info, day.year, day.month, day.day, hour, minute);
  return std::min(when, now_ - 60);
}

std::string MailComposer::newMessageId(const Person& sender, std::int64_t date) {
  char random[12];
  // Formats the upper 32 bits of the next random value as eight hex digits; the 12-byte buffer
  // fits them plus the terminator.
  std::snprintf(random, sizeof random, "%08x", static_cast<unsigned>(random_.next() >> 32));
  // The id is <date in base 36>.<counter in base 36>.<random hex>@<sender domain>. Negative dates
  // clamp to 0, and the pre-incremented counter starts at 1, so ids stay distinct within one
  // composer even if the random part repeats.
  return base36(static_cast<std::uint64_t>(std::max<std::int64_t>(date, 0))) + "." +
         base36(++messageCounter_) + "." + random + "@" + domainOf(sender.email());
}

Envelope MailComposer::envelope(const Person& from, const std::vector<const Person*>& to,
                                std::string subject, std::int64_t date,
                                const std::vector<const Person*>& cc) {
  Envelope envelope;
  envelope.from = from.address;
  for (const Person* person : to) envelope.to.push_back(person->address);
  for (const Person* person : cc) envelope.cc.push_back(person->address);
  envelope.subject = std::move(subject);
  envelope.date = date;
  // The offset comes from the sender's zone at the message date, so the Date header shows the
  // sender's local time.
  envelope.utcOffset = utcOffsetAt(timeZone(from.timeZone), date);
  envelope.messageId = newMessageId(from, date);
  return envelope;
}

// Older mail is likelier to be read: under 3 hours 25%, under a day 50%, under 3 days 75%, under
// 10 days 92%, otherwise 99%. Example: a message 2 days old falls in the 3-day band and is seen
// with chance 0.75.
bool MailComposer::seenByAge(std::int64_t receivedAt) {
  const std::int64_t age = now_ - receivedAt;
  const double seenShare = age < 3 * kHour   ? 0.25
                           : age < kDay      ? 0.5
                           : age < 3 * kDay  ? 0.75
                           : age < 10 * kDay ? 0.92
                                             : 0.99;
  return random_.chance(seenShare);
}

std::string MailComposer::write(const Envelope& envelope, const BodyContent& body) {
  // Each call takes a fresh boundary tag, so the boundary counter advances even though nothing is
  // filed.
  return MimeWriter::message(writer_.headers(envelope), writer_.body(body, boundaryTag()));
}

void MailComposer::send(const Envelope& envelope, const BodyContent& body, const Filing& filing) {
  sendWritten(envelope, writer_.body(body, boundaryTag()), filing);
}

void MailComposer::sendWritten(const Envelope& envelope, const std::string& body,
                               const Filing& filing) {
  // The message is rendered once, and the same text goes into every mailbox; the sender's copy is
  // filed first with sentByOwner set.
  const std::string raw = MimeWriter::message(writer_.headers(envelope), body);
  const int senderOwner = ownerOfAddress(envelope.from.email);
  if (senderOwner != kNoOwner) file(senderOwner, raw, envelope, filing, true);

  // Marks mailboxes that already got a received copy. An owner listed more than once across To and
  // Cc, or under several addresses, gets only one copy. The sender's mailbox is skipped because it
  // already holds the Sent copy.
  std::array<bool, kMailboxCount> delivered{};
  for (const auto* list : {&envelope.to, &envelope.cc}) {
    for (const MailAddress& recipient : *list) {
      const int owner = ownerOfAddress(recipient.email);
      if (owner == kNoOwner || owner == senderOwner || delivered[owner]) continue;
      delivered[owner] = true;
      file(owner, raw, envelope, filing, false);
    }
  }
}

// The sender's copy always goes to sentFolder as seen, with labels only when labelSentCopy is set.
// A received copy uses the owner's folder override if one is set, else the default folder. Its
// seen flag is forced by the filing or drawn from seenByAge.
void MailComposer::file(int owner, const std::string& raw, const Envelope& envelope,
                        const Filing& filing, bool sentByOwner) {
  SeedMessage message;
  message.raw = raw;
  message.receivedAt = envelope.date;
  if (sentByOwner) {
    message.folder = filing.sentFolder;
    message.seen = true;
    if (filing.labelSentCopy) message.labels = filing.labels;
  } else {
    message.folder = filing.ownerFolder[owner].empty() ? filing.folder : filing.ownerFolder[owner];
    message.seen = filing.seen.has_value() ? *filing.seen : seenByAge(envelope.date);
    message.flagged = filing.flagged;
    message.labels = filing.labels;
  }
  // Folder names match literally, so only folders named exactly "Trash" or "snoozed" get these
  // times.
  if (message.folder == "Trash") {
    message.trashedAt = filing.trashedAt;
    if (!message.trashedAt) {
      // Trash empties itself after 30 days, so everything in it was moved there recently.
      const std::int64_t earliest = std::max(envelope.date, now_ - 29 * kDay);
      // Example: a message dated 40 days ago gets a time between now - 29 days and now - 300 s. A
      // message newer than now - 300 has both bounds equal to its own date.
      message.trashedAt = random_.between(earliest, std::max(earliest, now_ - 300));
    }
  }
  if (message.folder == "snoozed") {
    message.snoozeUntil = filing.snoozeUntil;
    // The default wake-up is 08:00 today in the default zone, capped at a minute before now, plus
    // between(1, 5) whole days.
    if (!message.snoozeUntil) message.snoozeUntil = at(0, 8, 0) + random_.between(1, 5) * kDay;
  }
  // The message id and In-Reply-To travel with the copy so takeMessages can mark answered
  // originals.
  assembly_.add(owner, std::move(message), envelope.messageId, envelope.inReplyTo, sentByOwner);
}

void MailComposer::saveDraft(const Envelope& envelope, const BodyContent& body,
                             const Filing& filing) {
  saveDraftWritten(envelope, writer_.body(body, boundaryTag()), filing);
}

// A draft exists only in the sender's mailbox, so a sender outside the demo mailboxes leaves
// nothing. The folder is always Drafts whatever the filing says; only flagged and labels are taken
// from it.
void MailComposer::saveDraftWritten(const Envelope& envelope, const std::string& body,
                                    const Filing& filing) {
  const int owner = ownerOfAddress(envelope.from.email);
  if (owner == kNoOwner) return;
  SeedMessage message;
  message.folder = "Drafts";
  message.raw = MimeWriter::message(writer_.headers(envelope), body);
  message.receivedAt = envelope.date;
  message.seen = true;
  message.draft = true;
  message.flagged = filing.flagged;
  message.labels = filing.labels;
  assembly_.add(owner, std::move(message), envelope.messageId, envelope.inReplyTo, true);
}

// Scheduled messages bypass the staged list, so trimTo never drops them; the envelope date doubles
// as the send time.
void MailComposer::schedule(const Envelope& envelope, const BodyContent& body) {
  const int owner = ownerOfAddress(envelope.from.email);
  if (owner == kNoOwner) return;
  assembly_.addScheduled(owner, SeedScheduled{write(envelope, body), envelope.date});
}

Conversation::Conversation(MailComposer& composer, std::string subject,
                           std::vector<const Person*> participants, Filing filing)
    : composer_(composer),
      subject_(std::move(subject)),
      participants_(std::move(participants)),
      filing_(std::move(filing)) {}

// To is the previous sender when someone else replies; otherwise, as on the first post, To is the
// first other participant. Everyone else except the sender goes to Cc. Example: with A, B, C, A
// posts first to B with C in Cc, and B's reply goes to A with C in Cc.
Envelope Conversation::replyEnvelope(const Person& sender, std::int64_t date) {
  const Person* to = nullptr;
  if (lastSender_ != nullptr && lastSender_ != &sender) to = lastSender_;
  std::vector<const Person*> cc;
  for (const Person* person : participants_) {
    if (person == &sender) continue;
    if (to == nullptr) {
      to = person;
    } else if (person != to) {
      cc.push_back(person);
    }
  }
  // The first post keeps the subject as given; later posts get a prefix in the replier's language.
  const std::string subject = chain_.empty() ? subject_ : replySubject(sender, subject_);
  Envelope envelope = composer_.envelope(sender, {to}, subject, date, cc);
  // References lists every earlier id in order, and In-Reply-To is the newest, both taken from
  // chain_ as post extends it.
  if (!chain_.empty()) {
    envelope.inReplyTo = chain_.back();
    envelope.references = chain_;
  }
  return envelope;
}

// Quotes lastText_, the previous post's own text without its quote, so quotes never nest. The
// attribution uses the replier's zone and language with the previous envelope's date. HTML gets a
// quote only if the new body has an HTML part.
BodyContent Conversation::withQuote(const Person& sender, BodyContent body) const {
  if (lastSender_ == nullptr) return body;
  const std::string attribution = attributionLine(sender, *lastSender_, last_.date);
  body.text += "\n\n" + attribution + "\n" + quoteText(lastText_);
  if (!body.html.empty()) {
    body.html += "<div class=\"quote\"><p>" + htmlEscape(attribution) +
                 "</p><blockquote style=\"margin:0 0 0 .8ex;border-left:2px solid #ccc;"
                 "padding-left:1ex\">" +
                 paragraphsToHtml(lastText_) + "</blockquote></div>\n";
  }
  return body;
}

const Envelope& Conversation::post(const Person& sender, std::int64_t date, BodyContent body,
                                   const Filing* filing) {
  Envelope envelope = replyEnvelope(sender, date);
  // Copied before the body is moved, so the next reply quotes only what this post adds.
  const std::string freshText = body.text;
  // An explicit filing applies to this post only; without one the conversation's filing is used.
  composer_.send(envelope, withQuote(sender, std::move(body)), filing ? *filing : filing_);
  // State advances only after sending, so replyEnvelope and withQuote above still saw the previous
  // post.
  chain_.push_back(envelope.messageId);
  last_ = std::move(envelope);
  lastSender_ = &sender;
  lastText_ = freshText;
  return last_;
}

// Builds the reply as post would, but files it with a fresh Filing carrying only the conversation
// labels. It leaves chain_, last_ and lastSender_ untouched, so later posts never refer to the
// draft.
void Conversation::draftReply(const Person& sender, std::int64_t date, BodyContent body) {
  const Envelope envelope = replyEnvelope(sender, date);
  Filing draftFiling;
  draftFiling.labels = filing_.labels;
  composer_.saveDraft(envelope, withQuote(sender, std::move(body)), draftFiling);
}

}  // namespace quorvel::demo
