/*
 * Stages generated messages per demo mailbox, each tagged with the current unit_. It trims
 * mailboxes by dropping whole units, then hands each mailbox its messages in date order. Scheduled
 * messages are kept apart and never trimmed. The intended order is add and addScheduled while
 * generating, then trimTo, then takeMessages and takeScheduled once per owner, since both move the
 * stored lists out.
 */
#include "mailbox_assembly.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quorvel::demo {

// at() range-checks owner and throws for an index outside the mailbox array.
void MailboxAssembly::add(int owner, SeedMessage message, std::string messageId,
                          std::string inReplyTo, bool sentByOwner) {
  staged_.at(owner).push_back(
      {unit_, std::move(message), std::move(messageId), std::move(inReplyTo), sentByOwner});
}

void MailboxAssembly::addScheduled(int owner, SeedScheduled scheduled) {
  scheduled_.at(owner).push_back(std::move(scheduled));
}

std::size_t MailboxAssembly::count(int owner) const {
  return staged_.at(owner).size();
}

// Walks units from highest number down and drops a unit when any mailbox holding it is still over
// its limit. The unit's counts then leave every mailbox, so a unit never survives in some
// mailboxes and not others. Example: limit 2 with units 0, 1, 2 holding one message each drops
// only unit 2.
void MailboxAssembly::trimTo(const std::array<std::size_t, kMailboxCount>& limits) {
  std::unordered_set<int> dropped;
  std::array<std::size_t, kMailboxCount> kept{};
  std::array<std::unordered_map<int, std::size_t>, kMailboxCount> perUnit;
  for (int owner = 0; owner < kMailboxCount; ++owner) {
    kept[owner] = staged_[owner].size();
    for (const Staged& staged : staged_[owner]) ++perUnit[owner][staged.unit];
  }
  for (int unit = unit_; unit >= 0; --unit) {
    bool over = false;
    for (int owner = 0; owner < kMailboxCount; ++owner) {
      over = over || (kept[owner] > limits[owner] && perUnit[owner].contains(unit));
    }
    if (!over) continue;
    dropped.insert(unit);
    for (int owner = 0; owner < kMailboxCount; ++owner) {
      const auto found = perUnit[owner].find(unit);
      if (found != perUnit[owner].end()) kept[owner] -= found->second;
    }
  }
  for (auto& messages : staged_) {
    std::erase_if(messages, [&](const Staged& staged) { return dropped.contains(staged.unit); });
  }
}

std::vector<SeedMessage> MailboxAssembly::takeMessages(int owner) {
  std::vector<Staged>& staged = staged_.at(owner);

  // Indexes only received copies by id; for a duplicate id emplace keeps the first.
  std::unordered_map<std::string, std::size_t> received;
  for (std::size_t i = 0; i < staged.size(); ++i) {
    if (!staged[i].sentByOwner) received.emplace(staged[i].messageId, i);
  }
  // A sent reply that is not a draft marks the received message it answers as answered and seen;
  // replies to mail this mailbox never received are skipped.
  for (const Staged& reply : staged) {
    if (!reply.sentByOwner || reply.message.draft || reply.inReplyTo.empty()) continue;
    const auto original = received.find(reply.inReplyTo);
    if (original == received.end()) continue;
    SeedMessage& answered = staged[original->second].message;
    answered.answered = true;
    answered.seen = true;
  }

  // A stable sort keeps staging order among messages with equal timestamps.
  std::stable_sort(staged.begin(), staged.end(), [](const Staged& a, const Staged& b) {
    return a.message.receivedAt < b.message.receivedAt;
  });
  std::vector<SeedMessage> messages;
  messages.reserve(staged.size());
  for (Staged& entry : staged) messages.push_back(std::move(entry.message));
  // The staged list is cleared, so a second call for the same owner returns nothing.
  staged.clear();
  return messages;
}

std::vector<SeedScheduled> MailboxAssembly::takeScheduled(int owner) {
  return std::move(scheduled_.at(owner));
}

}  // namespace quorvel::demo
