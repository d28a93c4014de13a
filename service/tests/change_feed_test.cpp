#include "feed/change_feed.hpp"

#include <gtest/gtest.h>

#include "store/change_log.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class ChangeFeed : public testing::ServiceFixture {
 protected:
  nlohmann::json changes(const std::optional<std::string>& since, std::int64_t limit = 500,
                         const std::string& mailbox = {}) {
    return service->db.read([&](store::Connection& db) {
      return feed::changesSince(db, mailbox.empty() ? ann : mailbox, since, limit);
    });
  }

  std::string deliverNumbered(int n) {
    testing::SampleMail mail;
    mail.messageId = "feed-" + std::to_string(n) + "@example.org";
    return deliver(ann, mail.raw());
  }
};

TEST_F(ChangeFeed, ReportsCreatedUpdatedAndDestroyedSinceAState) {
  std::string kept = deliverNumbered(1);
  std::string removed = deliverNumbered(2);
  auto start = changes(std::nullopt);
  EXPECT_FALSE(start["resync"]);
  EXPECT_EQ(start["state"], start["newState"]);
  std::string state = start["state"];

  std::string fresh = deliverNumbered(3);
  service->actions.setRead(ann, kept, true);
  service->actions.setStarred(ann, kept, true);
  service->actions.remove(ann, removed);  // to Trash: an update
  service->actions.remove(ann, removed);  // from Trash: gone

  auto answer = changes(state);
  EXPECT_EQ(answer["state"], state);
  EXPECT_NE(answer["newState"], state);
  EXPECT_EQ(answer["created"], nlohmann::json::array({fresh}));
  EXPECT_EQ(answer["updated"], nlohmann::json::array({kept}));
  EXPECT_EQ(answer["destroyed"], nlohmann::json::array({removed}));
  EXPECT_FALSE(answer["hasMoreChanges"]);
  EXPECT_FALSE(answer["resync"]);

  // Nothing new: an empty answer that keeps the state.
  auto quiet = changes(answer["newState"].get<std::string>());
  EXPECT_EQ(quiet["newState"], answer["newState"]);
  EXPECT_TRUE(quiet["created"].empty() && quiet["updated"].empty() && quiet["destroyed"].empty());
}

TEST_F(ChangeFeed, OtherMailboxesDoNotAdvanceTheState) {
  deliverNumbered(1);
  std::string state = changes(std::nullopt)["state"];
  testing::SampleMail other;
  deliver(bob, other.raw());
  EXPECT_EQ(changes(state)["newState"], state);
  EXPECT_NE(changes(std::nullopt, 500, bob)["state"], "0");
}

TEST_F(ChangeFeed, CutsAtTheLimitAndContinuesFromNewState) {
  std::string state = changes(std::nullopt)["state"];
  for (int i = 0; i < 5; ++i) deliverNumbered(i);
  auto first = changes(state, 3);
  EXPECT_TRUE(first["hasMoreChanges"]);
  EXPECT_EQ(first["created"].size(), 3u);
  auto second = changes(first["newState"].get<std::string>(), 3);
  EXPECT_FALSE(second["hasMoreChanges"]);
  EXPECT_EQ(second["created"].size(), 2u);
}

TEST_F(ChangeFeed, AsksForResyncWhenTheStateIsUnknownOrTooOld) {
  deliverNumbered(1);
  std::string state = changes(std::nullopt)["state"];
  for (const char* unknown : {"banana", "-4", "999999999"}) {
    auto answer = changes(std::string(unknown));
    EXPECT_TRUE(answer["resync"]) << unknown;
    EXPECT_EQ(answer["newState"], state) << unknown;
  }
  std::string old = state;
  for (int i = 2; i < 6; ++i) deliverNumbered(i);
  service->db.write([](store::Connection& db) { store::pruneChanges(db, 2); });
  EXPECT_TRUE(changes(old)["resync"]);
  std::string current = changes(std::nullopt)["state"];
  EXPECT_FALSE(changes(current)["resync"]);
}

TEST_F(ChangeFeed, RenamedIdentifiersAppearAsDestroyedAndCreated) {
  mail::MailOptions renaming;
  renaming.renameOnFlagChange = true;
  build(renaming);
  std::string before = deliverNumbered(1);
  std::string state = changes(std::nullopt)["state"];
  auto answer = service->actions.setRead(ann, before, true);
  std::string after = answer["newFilename"];
  EXPECT_NE(after, before);
  EXPECT_EQ(after.substr(after.size() - 4), ":2,S");
  auto feed = changes(state);
  EXPECT_EQ(feed["destroyed"], nlohmann::json::array({before}));
  EXPECT_EQ(feed["created"], nlohmann::json::array({after}));
  // The old identifier still reaches the message.
  EXPECT_EQ(service->reader.getMessage(ann, before, true)["message"]["filename"], after);
}

}  // namespace
}  // namespace quorvel::service
