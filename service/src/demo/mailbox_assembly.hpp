// Collects the generated messages of both demo mailboxes. Messages are added in units (one
// conversation, one newsletter, ...) so that a mailbox asked to hold fewer messages than the
// showcase mail can lose whole units and never keep a reply whose original it lost.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "demo_data.hpp"

namespace quorvel::demo {

inline constexpr int kMailboxCount = 2;

class MailboxAssembly {
 public:
  // Messages added from now on form a new unit.
  void beginUnit() { ++unit_; }

  // `messageId` and `inReplyTo` are without angle brackets; `sentByOwner` marks the owner's
  // own copy of a message it sent.
  void add(int owner, SeedMessage message, std::string messageId, std::string inReplyTo,
           bool sentByOwner);
  void addScheduled(int owner, SeedScheduled scheduled);

  std::size_t count(int owner) const;

  // Drops whole units, the most recently added first, until no mailbox holds more than its
  // limit.
  void trimTo(const std::array<std::size_t, kMailboxCount>& limits);

  // The mailbox's messages, oldest first, with the answered flag set on the received messages
  // the owner replied to (a message that was answered has been read, too).
  std::vector<SeedMessage> takeMessages(int owner);
  std::vector<SeedScheduled> takeScheduled(int owner);

 private:
  struct Staged {
    int unit;
    SeedMessage message;
    std::string messageId, inReplyTo;
    bool sentByOwner;
  };

  int unit_ = 0;
  std::array<std::vector<Staged>, kMailboxCount> staged_;
  std::array<std::vector<SeedScheduled>, kMailboxCount> scheduled_;
};

}  // namespace quorvel::demo
