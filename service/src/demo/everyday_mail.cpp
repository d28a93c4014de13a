/*
 * Fills one mailbox with everyday mail until it reaches a target count: fillTo calls addUnit,
 * which picks a kind by per-mailbox weight, a variant, an arrival date and a filing, then sends a
 * short thread through the MailComposer. Letters are cached in letters_ by kind, owner and
 * variant, so each one is planned and written as MIME only once and then reused. All choices other
 * than a letter's text come from the single random_ stream, so changing the order or number of its
 * draws changes the whole generated mailbox.
 */
#include "everyday_mail.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "civil_time.hpp"
#include "mail_text.hpp"

namespace quorvel::demo {
namespace {

constexpr std::int64_t kDay = 86400;
constexpr int kKinds = static_cast<int>(LetterKind::Count);
using Kind = LetterKind;

// How often each kind occurs, per mailbox (Alex works in an office, Sam freelances).
constexpr std::array<std::array<int, kKinds>, kMailboxCount> kKindWeights{{
    {7, 6, 4, 12, 5, 14, 4, 5, 9, 10, 8, 5, 4},
    {6, 7, 4, 5, 4, 15, 5, 8, 11, 10, 9, 5, 3},
}};

// One folder and its relative weight; within each table below the weights add up to 100.
struct FolderShare {
  std::string_view folder;
  int weight;
};

// Exchange shares the personal-note table, and Count, which is not a real kind, falls back to it
// as well.
std::span<const FolderShare> folderShares(Kind kind) {
  static constexpr std::array<FolderShare, 4> kShipping{
      {{"INBOX", 45}, {"Archive", 30}, {"Trash", 10}, {"Receipts", 15}}};
  static constexpr std::array<FolderShare, 3> kInvoice{
      {{"Receipts", 70}, {"Archive", 15}, {"INBOX", 15}}};
  static constexpr std::array<FolderShare, 3> kNotice{
      {{"INBOX", 40}, {"Archive", 45}, {"Trash", 15}}};
  static constexpr std::array<FolderShare, 3> kReview{
      {{"INBOX", 45}, {"Archive", 35}, {"Trash", 20}}};
  static constexpr std::array<FolderShare, 2> kUpdate{{{"INBOX", 40}, {"Archive", 60}}};
  static constexpr std::array<FolderShare, 3> kNewsletter{
      {{"INBOX", 45}, {"Archive", 25}, {"Trash", 30}}};
  static constexpr std::array<FolderShare, 3> kTravel{
      {{"INBOX", 45}, {"Archive", 45}, {"Receipts", 10}}};
  static constexpr std::array<FolderShare, 2> kSocial{{{"INBOX", 55}, {"Trash", 45}}};
  static constexpr std::array<FolderShare, 2> kPersonal{{{"INBOX", 65}, {"Archive", 35}}};
  static constexpr std::array<FolderShare, 2> kSent{{{"Sent", 97}, {"Trash", 3}}};
  static constexpr std::array<FolderShare, 1> kJunk{{{"Junk", 100}}};
  static constexpr std::array<FolderShare, 3> kNotes{
      {{"Archive", 55}, {"INBOX", 30}, {"Projects", 15}}};
  switch (kind) {
    case Kind::Shipping:
      return kShipping;
    case Kind::Invoice:
      return kInvoice;
    case Kind::BankNotice:
      return kNotice;
    case Kind::CodeReview:
      return kReview;
    case Kind::TeamUpdate:
      return kUpdate;
    case Kind::Newsletter:
      return kNewsletter;
    case Kind::TravelBooking:
      return kTravel;
    case Kind::Social:
      return kSocial;
    case Kind::PersonalNote:
      return kPersonal;
    case Kind::Exchange:
      return kPersonal;
    case Kind::Outgoing:
      return kSent;
    case Kind::Junk:
      return kJunk;
    case Kind::MeetingNotes:
      return kNotes;
    case Kind::Count:
      break;
  }
  return kPersonal;
}

// Business kinds are moved off weekends in pickDate.
bool isBusiness(Kind kind) {
  return kind == Kind::CodeReview || kind == Kind::TeamUpdate || kind == Kind::Exchange ||
         kind == Kind::MeetingNotes || kind == Kind::Invoice || kind == Kind::BankNotice;
}

}  // namespace

// A variant count of zero becomes 1, so that random_.below(variants_) always has a value to
// return.
EverydayMail::EverydayMail(MailComposer& composer, std::size_t variantsPerKind)
    : composer_(composer),
      variants_(variantsPerKind == 0 ? 1 : variantsPerKind),
      random_(composer.seed(), 0xE7E2) {}

// Each pass passes the remaining room, so a thread is cut short rather than overshooting the
// target.
void EverydayMail::fillTo(int owner, std::size_t target) {
  MailboxAssembly& assembly = composer_.assembly();
  while (assembly.count(owner) < target) {
    assembly.beginUnit();
    addUnit(owner, target - assembly.count(owner));
  }
}

// The key packs the kind above bit 40, the owner at bit 32 and the variant in the low bits; for
// example, kind 1, owner 1 and variant 3 give 0x10100000003. Each letter has its own RandomSource
// seeded from that key, so its text does not depend on draws from random_. The date only matters
// for the first write.
const EverydayMail::Letter& EverydayMail::letter(Kind kind, std::size_t variant, int owner,
                                                 std::int64_t date) {
  const std::uint64_t key = (static_cast<std::uint64_t>(kind) << 40) |
                            (static_cast<std::uint64_t>(owner) << 32) | variant;
  auto found = letters_.find(key);
  if (found == letters_.end()) {
    RandomSource random(composer_.seed(), key);
    found = letters_.emplace(key, writeLetter(kind, random, owner, date)).first;
  }
  return found->second;
}

// Times are the owner's local times in Berlin: when the mail arrived, not when it was written.
std::int64_t EverydayMail::pickDate(Kind kind) {
  // More mail in recent weeks than a year ago; sqrt is exactly rounded, so this is
  // reproducible on every machine.
  const double u = random_.unit();
  // u·√u skews dates toward the present: u = 0.25 gives 365·0.125, which truncates to 45 days,
  // while u = 0.81 gives 365·0.729, or 266 days.
  const int daysAgo = static_cast<int>(365.0 * u * std::sqrt(u));
  int hour = 0;
  switch (kind) {
    case Kind::Newsletter:
      hour = static_cast<int>(random_.between(6, 9));
      break;
    case Kind::PersonalNote:
      hour = static_cast<int>(random_.between(17, 22));
      break;
    case Kind::Junk:
      hour = static_cast<int>(random_.between(0, 23));
      break;
    case Kind::Social:
      hour = static_cast<int>(random_.between(7, 23));
      break;
    default:
      hour = static_cast<int>(random_.between(8, 18));
      break;
  }
  const int minute = static_cast<int>(random_.between(0, 59));
  const std::string_view zone = "Europe/Berlin";
  std::int64_t date = composer_.at(daysAgo, hour, minute, zone);
  if (isBusiness(kind)) {
    // Weekday 6 is Saturday and 0 is Sunday here, and both are moved back to Friday at the same
    // time of day.
    const int weekday = localTime(timeZone(zone), date).weekday;
    if (weekday == 6) date -= kDay;
    if (weekday == 0) date -= 2 * kDay;
  }
  // Today's hours that have not come yet belong to yesterday.
  if (date >= composer_.now() - 60) date -= kDay;
  return date;
}

// Uses the same weighted roll as addUnit. For shipping with a roll of 80: 80−45 leaves 35, 35−30
// leaves 5, and 5 < 10 lands on Trash. The later chance() calls draw only for the kinds that reach
// them, so adding a kind to a condition shifts every later draw.
Filing EverydayMail::pickFiling(Kind kind, const Letter& letter) {
  Filing filing;
  filing.labels = letter.labels;
  const auto shares = folderShares(kind);
  int total = 0;
  for (const FolderShare& share : shares) total += share.weight;
  std::int64_t roll = random_.between(0, total - 1);
  std::string folder(shares.front().folder);
  for (const FolderShare& share : shares) {
    if (roll < share.weight) {
      folder = std::string(share.folder);
      break;
    }
    roll -= share.weight;
  }
  // Outgoing mail is filed through the sent copy, not through an inbox folder.
  if (kind == Kind::Outgoing) {
    filing.sentFolder = folder;
    filing.labelSentCopy = true;
  } else {
    filing.folder = folder;
  }
  if (kind == Kind::Junk) filing.seen = random_.chance(0.3);
  if (kind == Kind::PersonalNote || kind == Kind::Exchange || kind == Kind::Invoice) {
    filing.flagged = random_.chance(0.06);
  }
  if ((kind == Kind::Invoice || kind == Kind::BankNotice || kind == Kind::Exchange) &&
      random_.chance(0.08)) {
    filing.labels.push_back("important");
  }
  // Only messages that are still in INBOX can be moved to snoozed.
  if (filing.folder == "INBOX" && random_.chance(0.004)) filing.folder = "snoozed";
  return filing;
}

// The kind roll walks the weights in enum order. For owner 0 the weights total 93, and a roll of
// 15 gives 15−7=8, 8−6=2, and 2 < 4 selects BankNotice.
void EverydayMail::addUnit(int owner, std::size_t room) {
  const auto& weights = kKindWeights[owner];
  int total = 0;
  for (const int weight : weights) total += weight;
  std::int64_t roll = random_.between(0, total - 1);
  int kindIndex = 0;
  while (roll >= weights[kindIndex]) roll -= weights[kindIndex++];
  const auto kind = static_cast<Kind>(kindIndex);

  const std::size_t variant = random_.below(variants_);
  const Person& self = composer_.cast().owner(owner);
  std::int64_t date = pickDate(kind);
  // A letter is written on its first use, with that message's date; later uses keep its text.
  const Letter& chosen = letter(kind, variant, owner, date);
  Filing filing = pickFiling(kind, chosen);
  // Now and then a message the owner meant to send is still sitting in Drafts.
  if (kind == Kind::Outgoing && random_.chance(0.02)) {
    composer_.saveDraftWritten(composer_.envelope(self, {chosen.to}, chosen.subject, date),
                               chosen.bodies.front(), filing);
    return;
  }

  std::vector<std::string> chain;
  // The thread is capped at the room left in the mailbox.
  const std::size_t messages = std::min(chosen.bodies.size(), room);
  for (std::size_t step = 0; step < messages; ++step) {
    // Even steps come from `from` and odd steps reply from `to`, matching the alternation in the
    // letter's bodies.
    const bool fromFirst = step % 2 == 0;
    const Person& sender = fromFirst ? *chosen.from : *chosen.to;
    const Person& recipient = fromFirst ? *chosen.to : *chosen.from;
    const std::string subject = step == 0 ? chosen.subject : replySubject(sender, chosen.subject);
    Envelope envelope = composer_.envelope(sender, {&recipient}, subject, date);
    envelope.extraHeaders = chosen.headers;
    // Each reply points to the previous message and lists every earlier message id, so the
    // messages thread together.
    if (!chain.empty()) {
      envelope.inReplyTo = chain.back();
      envelope.references = chain;
    }
    composer_.sendWritten(envelope, chosen.bodies[step], filing);
    chain.push_back(envelope.messageId);
    // The next reply follows 20 minutes to 6 hours later, but never later than a minute before
    // now.
    date = std::min(date + random_.between(20 * 60, 6 * 3600), composer_.now() - 60);
  }
}

// Each planned body is turned into MIME text once, with the composer's boundary tag, and the
// result is kept in the cache by letter().
EverydayMail::Letter EverydayMail::writeLetter(Kind kind, RandomSource& random, int owner,
                                               std::int64_t date) {
  LetterPlan plan = planLetter(kind, composer_.cast(), random, owner, date);
  Letter letter;
  letter.from = plan.from;
  letter.to = plan.to;
  letter.subject = std::move(plan.subject);
  letter.headers = std::move(plan.headers);
  letter.labels = std::move(plan.labels);
  for (const BodyContent& body : plan.bodies) {
    letter.bodies.push_back(composer_.writer().body(body, composer_.boundaryTag()));
  }
  return letter;
}

}  // namespace quorvel::demo
