// The generated demo mailboxes: valid messages, the features a new user should meet, sound
// folders and flags, determinism, and exact sizes for benchmark mailboxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "demo/demo_data.hpp"
#include "demo_message_parser.hpp"

namespace quorvel::demo {
namespace {

using testing::ParsedMessage;
using testing::ParsedPart;
using testing::parseMessage;

constexpr std::int64_t kNow = 1760000000;  // a Thursday in October, summer time in Berlin
constexpr std::int64_t kHour = 3600, kDay = 86400;
const std::set<std::string> kSystemFolders = {"INBOX", "Sent",    "Drafts", "Junk",
                                              "Trash", "Archive", "snoozed"};

struct Parsed {
  const SeedMessage* seed;
  ParsedMessage message;
};

struct MailboxView {
  const SeedMailbox* mailbox;
  std::vector<Parsed> messages;
};

std::vector<MailboxView> parseAll(const std::vector<SeedMailbox>& mailboxes) {
  std::vector<MailboxView> views;
  for (const SeedMailbox& mailbox : mailboxes) {
    MailboxView view{&mailbox, {}};
    for (const SeedMessage& seed : mailbox.messages) {
      auto message = parseMessage(seed.raw);
      EXPECT_TRUE(message.has_value()) << seed.raw.substr(0, 400);
      if (message) view.messages.push_back({&seed, std::move(*message)});
    }
    views.push_back(std::move(view));
  }
  return views;
}

// Message-IDs are unique within the mailbox and every reply points at messages it holds.
void expectIdentifiersConsistent(const SeedMailbox& mailbox) {
  std::unordered_set<std::string> ids;
  std::vector<ParsedMessage> parsed;
  for (const SeedMessage& seed : mailbox.messages) {
    auto message = parseMessage(seed.raw);
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(ids.insert(message->messageId).second) << "duplicate " << message->messageId;
    parsed.push_back(std::move(*message));
  }
  for (const ParsedMessage& message : parsed) {
    if (!message.inReplyTo.empty()) {
      EXPECT_TRUE(ids.contains(message.inReplyTo))
          << mailbox.address << ": " << message.subject << " answers a missing message";
    }
    for (const std::string& reference : message.references) {
      EXPECT_TRUE(ids.contains(reference)) << mailbox.address << ": " << message.subject;
    }
  }
}

class DemoMailboxes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    mailboxes_ = new std::vector<SeedMailbox>(generateDemoMailboxes({kNow, 0, 1}));
    views_ = new std::vector<MailboxView>(parseAll(*mailboxes_));
  }
  static void TearDownTestSuite() {
    delete views_;
    delete mailboxes_;
  }
  static const std::vector<SeedMailbox>& mailboxes() { return *mailboxes_; }
  static const std::vector<MailboxView>& views() { return *views_; }

 private:
  static inline std::vector<SeedMailbox>* mailboxes_ = nullptr;
  static inline std::vector<MailboxView>* views_ = nullptr;
};

TEST_F(DemoMailboxes, EveryMessageIsWellFormedWithTheHeadersTheClientShows) {
  ASSERT_EQ(mailboxes().size(), 2u);
  EXPECT_EQ(mailboxes()[0].address, "demo@quorvel.test");
  EXPECT_EQ(mailboxes()[1].address, "demo2@quorvel.test");
  for (const MailboxView& view : views()) {
    ASSERT_EQ(view.messages.size(), view.mailbox->messages.size());
    std::set<std::string> ids;
    for (const auto& [seed, message] : view.messages) {
      SCOPED_TRACE(view.mailbox->address + ": " + message.subject);
      EXPECT_FALSE(message.from.empty());
      EXPECT_FALSE(message.to.empty());
      EXPECT_FALSE(message.subject.empty());
      EXPECT_TRUE(message.rawHeaders.contains("mime-version"));
      ASSERT_TRUE(message.date.has_value());
      EXPECT_EQ(*message.date, seed->receivedAt);
      EXPECT_TRUE(ids.insert(message.messageId).second) << "duplicate " << message.messageId;
      EXPECT_NE(message.messageId.find('@'), std::string::npos);

      // CRLF everywhere and no line longer than the 998 octets RFC 5322 allows.
      std::size_t lineStart = 0;
      for (std::size_t i = 0; i < seed->raw.size(); ++i) {
        if (seed->raw[i] != '\n') continue;
        ASSERT_TRUE(i > 0 && seed->raw[i - 1] == '\r') << "bare LF at " << i;
        ASSERT_LE(i - 1 - lineStart, 998u);
        lineStart = i + 1;
      }
      for (const auto& [name, value] : message.rawHeaders) {
        for (const unsigned char c : value) ASSERT_LT(c, 0x80) << "8-bit header " << name;
      }
    }
    for (const SeedScheduled& scheduled : view.mailbox->scheduled) {
      const auto message = parseMessage(scheduled.raw);
      ASSERT_TRUE(message.has_value());
      EXPECT_EQ(message->date, scheduled.sendAt);
      EXPECT_GT(scheduled.sendAt, kNow);
      EXPECT_LT(scheduled.sendAt, kNow + 7 * kDay);
    }
  }
}

TEST_F(DemoMailboxes, ShowcaseEveryFeatureOfTheClient) {
  using Predicate = std::function<bool(const Parsed&)>;
  const auto hasPart = [](const ParsedMessage& m, const std::function<bool(const ParsedPart&)>& p) {
    return std::any_of(m.parts.begin(), m.parts.end(), p);
  };
  const auto recipients = [](const ParsedMessage& m) { return m.to.size() + m.cc.size(); };
  const auto nonAsciiName = [](const std::vector<testing::ParsedAddress>& list,
                               std::string_view letter) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& a) { return a.name.find(letter) != std::string::npos; });
  };
  const std::vector<std::pair<std::string, Predicate>> features = {
      {"long conversation", [](const Parsed& i) { return i.message.references.size() >= 6; }},
      {"Re: reply", [](const Parsed& i) { return i.message.subject.starts_with("Re: "); }},
      {"AW: reply", [](const Parsed& i) { return i.message.subject.starts_with("AW: "); }},
      {"Fwd: forward", [](const Parsed& i) { return i.message.subject.starts_with("Fwd: "); }},
      {"remote images",
       [](const Parsed& i) {
         return i.message.html().find("<img src=\"https://") != std::string::npos;
       }},
      {"tracking pixel",
       [](const Parsed& i) {
         return i.message.html().find("width=\"1\" height=\"1\"") != std::string::npos;
       }},
      {"inline cid image",
       [&](const Parsed& i) {
         const std::string html = i.message.html();
         return hasPart(i.message, [&](const ParsedPart& p) {
           return p.contentType == "image/png" && !p.contentId.empty() &&
                  html.find("cid:" + p.contentId) != std::string::npos &&
                  p.content.starts_with("\x89PNG");
         });
       }},
      {"PDF attachment",
       [&](const Parsed& i) {
         return hasPart(i.message, [](const ParsedPart& p) {
           return p.contentType == "application/pdf" && p.disposition == "attachment" &&
                  p.content.starts_with("%PDF-1.4") &&
                  p.content.find("\nxref\n") != std::string::npos && p.content.ends_with("%%EOF\n");
         });
       }},
      {"image attachment",
       [&](const Parsed& i) {
         return hasPart(i.message, [](const ParsedPart& p) {
           return p.contentType == "image/png" && p.disposition == "attachment" &&
                  p.content.starts_with("\x89PNG\r\n\x1a\n");
         });
       }},
      {"calendar invitation",
       [&](const Parsed& i) {
         return hasPart(i.message, [](const ParsedPart& p) {
           return p.contentType == "text/calendar" && p.typeParameters.contains("method") &&
                  p.typeParameters.at("method") == "REQUEST" &&
                  p.content.find("BEGIN:VEVENT") != std::string::npos &&
                  p.content.find("DTSTART;TZID=Europe/Berlin:") != std::string::npos &&
                  p.content.find("BEGIN:VTIMEZONE") != std::string::npos &&
                  p.content.find("\nORGANIZER;CN=") != std::string::npos &&
                  p.content.find("\nATTENDEE;") != std::string::npos &&
                  p.content.find("\n ") != std::string::npos;  // a folded line
         });
       }},
      {"all-day invitation",
       [&](const Parsed& i) {
         return hasPart(i.message, [](const ParsedPart& p) {
           return p.content.find("DTSTART;VALUE=DATE:") != std::string::npos;
         });
       }},
      {"read-receipt request",
       [](const Parsed& i) {
         return i.message.rawHeaders.contains("disposition-notification-to");
       }},
      {"encoded German subject",
       [](const Parsed& i) {
         return i.message.subject.find("ü") != std::string::npos &&
                i.message.rawHeaders.at("subject").find("=?") != std::string::npos;
       }},
      {"Greek sender", [&](const Parsed& i) { return nonAsciiName(i.message.from, "Ν"); }},
      {"Japanese sender", [&](const Parsed& i) { return nonAsciiName(i.message.from, "山田"); }},
      {"emoji subject",
       [](const Parsed& i) { return i.message.subject.find("\xF0\x9F") != std::string::npos; }},
      {"plain text only", [](const Parsed& i) { return i.message.topContentType == "text/plain"; }},
      {"HTML only", [](const Parsed& i) { return i.message.topContentType == "text/html"; }},
      {"very long subject", [](const Parsed& i) { return i.message.subject.size() > 150; }},
      {"many recipients with Cc",
       [&](const Parsed& i) { return recipients(i.message) >= 15 && !i.message.cc.empty(); }},
      {"forwarded message attached",
       [](const Parsed& i) { return !i.message.embeddedMessageIds.empty(); }},
      {"important label",
       [](const Parsed& i) { return std::ranges::count(i.seed->labels, "important") > 0; }},
      {"starred", [](const Parsed& i) { return i.seed->flagged; }},
      {"answered", [](const Parsed& i) { return i.seed->answered; }},
      {"recent unread",
       [](const Parsed& i) {
         return !i.seed->seen && i.seed->folder == "INBOX" && kNow - i.seed->receivedAt < kDay;
       }},
      {"draft reply in a conversation",
       [](const Parsed& i) { return i.seed->draft && !i.message.inReplyTo.empty(); }},
      {"snoozed", [](const Parsed& i) { return i.seed->snoozeUntil.has_value(); }},
      {"nested custom folder",
       [](const Parsed& i) { return i.seed->folder.find('/') != std::string::npos; }},
  };
  for (const auto& [name, predicate] : features) {
    bool found = false;
    for (const MailboxView& view : views()) {
      found = found || std::any_of(view.messages.begin(), view.messages.end(), predicate);
    }
    EXPECT_TRUE(found) << "no demo message shows: " << name;
  }
}

TEST_F(DemoMailboxes, FoldersFlagsAndDatesLookLikeARealMailbox) {
  for (const MailboxView& view : views()) {
    const SeedMailbox& mailbox = *view.mailbox;
    SCOPED_TRACE(mailbox.address);
    EXPECT_GE(mailbox.messages.size(), 400u);
    EXPECT_LE(mailbox.messages.size(), 600u);
    EXPECT_FALSE(mailbox.displayName.empty());
    EXPECT_GE(mailbox.labels.size(), 4u);
    EXPECT_FALSE(mailbox.scheduled.empty());

    std::map<std::string, std::size_t> folders;
    std::set<std::string> labelSlugs = {"important"};
    for (const SeedLabel& label : mailbox.labels) labelSlugs.insert(label.slug);
    for (const SeedMessage& message : mailbox.messages) {
      ++folders[message.folder];
      EXPECT_TRUE(kSystemFolders.contains(message.folder) ||
                  std::ranges::count(mailbox.customFolders, message.folder) > 0)
          << message.folder;
      for (const std::string& label : message.labels)
        EXPECT_TRUE(labelSlugs.contains(label)) << label;
      EXPECT_EQ(message.draft, message.folder == "Drafts");
      EXPECT_EQ(message.trashedAt.has_value(), message.folder == "Trash");
      EXPECT_EQ(message.snoozeUntil.has_value(), message.folder == "snoozed");
      if (message.trashedAt) {
        EXPECT_GE(*message.trashedAt, message.receivedAt);
        EXPECT_GT(*message.trashedAt, kNow - 30 * kDay);
        EXPECT_LE(*message.trashedAt, kNow);
      }
      if (message.snoozeUntil) {
        EXPECT_GT(*message.snoozeUntil, kNow);
        EXPECT_LT(*message.snoozeUntil, kNow + 7 * kDay);
      }
      if (message.folder == "Sent" || message.draft) {
        EXPECT_TRUE(message.seen);
      }
    }
    for (const std::string& folder : kSystemFolders) EXPECT_GT(folders[folder], 0u) << folder;
    for (const std::string& folder : mailbox.customFolders)
      EXPECT_GT(folders[folder], 0u) << folder;
    for (const auto& [folder, count] : folders) {
      if (folder != "INBOX") {
        EXPECT_LT(count, folders["INBOX"]) << folder;
      }
    }

    // Oldest first, spread over the last year, the newest from the last hours.
    ASSERT_TRUE(std::ranges::is_sorted(mailbox.messages, {}, &SeedMessage::receivedAt));
    EXPECT_GT(mailbox.messages.back().receivedAt, kNow - 6 * kHour);
    EXPECT_LT(mailbox.messages.back().receivedAt, kNow);
    EXPECT_LT(mailbox.messages.front().receivedAt, kNow - 250 * kDay);
    EXPECT_GT(mailbox.messages.front().receivedAt, kNow - 370 * kDay);

    // Most old mail is read; some of the last two days is not.
    std::size_t old = 0, oldRead = 0, recent = 0, recentUnread = 0;
    for (const SeedMessage& message : mailbox.messages) {
      if (message.folder != "INBOX") continue;
      if (kNow - message.receivedAt > 14 * kDay) {
        ++old;
        oldRead += message.seen ? 1 : 0;
      } else if (kNow - message.receivedAt < 2 * kDay) {
        ++recent;
        recentUnread += message.seen ? 0 : 1;
      }
    }
    EXPECT_GT(oldRead * 100, old * 95);
    EXPECT_GT(recentUnread, 0u);
    EXPECT_LT(recentUnread, recent);
    expectIdentifiersConsistent(mailbox);
  }
}

TEST_F(DemoMailboxes, MailBetweenTheMailboxesIsTheSameMessageOnBothSides) {
  std::unordered_map<std::string, const SeedMessage*> samReceived;
  for (const Parsed& entry : views()[1].messages) {
    if (entry.seed->folder != "Sent") samReceived[entry.message.messageId] = entry.seed;
  }
  std::size_t shared = 0;
  for (const Parsed& entry : views()[0].messages) {
    if (entry.seed->folder != "Sent") continue;
    const auto found = samReceived.find(entry.message.messageId);
    if (found == samReceived.end()) continue;
    ++shared;
    EXPECT_EQ(found->second->raw, entry.seed->raw);
    EXPECT_EQ(found->second->receivedAt, entry.seed->receivedAt);
  }
  EXPECT_GE(shared, 3u);
}

TEST(DemoMailboxGeneration, SameSeedAndClockGiveTheSameMailboxes) {
  const auto first = generateDemoMailboxes({kNow, 0, 7});
  const auto second = generateDemoMailboxes({kNow, 0, 7});
  const auto otherSeed = generateDemoMailboxes({kNow, 0, 8});
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t box = 0; box < first.size(); ++box) {
    ASSERT_EQ(first[box].messages.size(), second[box].messages.size());
    for (std::size_t i = 0; i < first[box].messages.size(); ++i) {
      const SeedMessage& a = first[box].messages[i];
      const SeedMessage& b = second[box].messages[i];
      ASSERT_EQ(a.raw, b.raw) << "message " << i;
      ASSERT_EQ(std::tie(a.folder, a.seen, a.flagged, a.answered, a.draft, a.labels, a.receivedAt,
                         a.trashedAt, a.snoozeUntil),
                std::tie(b.folder, b.seen, b.flagged, b.answered, b.draft, b.labels, b.receivedAt,
                         b.trashedAt, b.snoozeUntil));
    }
    ASSERT_EQ(first[box].scheduled.size(), second[box].scheduled.size());
    for (std::size_t i = 0; i < first[box].scheduled.size(); ++i) {
      EXPECT_EQ(first[box].scheduled[i].raw, second[box].scheduled[i].raw);
    }
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < std::min(first[0].messages.size(), otherSeed[0].messages.size());
       ++i) {
    differing += first[0].messages[i].raw != otherSeed[0].messages[i].raw ? 1 : 0;
  }
  EXPECT_GT(differing, first[0].messages.size() / 2);
}

TEST(DemoMailboxGeneration, RequestedSizesAreExactAndStayConsistent) {
  for (const std::size_t size : {std::size_t{1}, std::size_t{40}, std::size_t{5000}}) {
    SCOPED_TRACE(size);
    const auto mailboxes = generateDemoMailboxes({kNow, size, 3});
    ASSERT_EQ(mailboxes.size(), 2u);
    for (const SeedMailbox& mailbox : mailboxes) {
      ASSERT_EQ(mailbox.messages.size(), size);
      expectIdentifiersConsistent(mailbox);
      for (const SeedMessage& message : mailbox.messages) EXPECT_LT(message.receivedAt, kNow);
      if (size < 1000) continue;
      std::map<std::string, std::size_t> folders;
      for (const SeedMessage& message : mailbox.messages) ++folders[message.folder];
      for (const std::string folder : {"Sent", "Archive", "Trash", "Junk", "Receipts"}) {
        EXPECT_GT(folders[folder] * 100, size) << folder;  // more than 1 % each
      }
      for (const auto& [folder, count] : folders) {
        if (folder != "INBOX") {
          EXPECT_LT(count, folders["INBOX"]) << folder;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::demo
