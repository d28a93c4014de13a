#include <gtest/gtest.h>

#include "common/random_id.hpp"
#include "common/api_error.hpp"
#include "mail/address_suggestions.hpp"
#include "store/contact_store.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class AddressSuggestions : public testing::ServiceFixture {
 protected:
  void contact(const std::string& first, const std::string& last, const std::string& email) {
    service->db.write([&](store::Connection& db) {
      store::ContactRecord record;
      record.id = newId("ct");
      record.mailboxId = ann;
      record.firstName = first;
      record.lastName = last;
      record.email = email;
      store::insertContact(db, record);
    });
  }

  void received(const std::string& from, const std::string& folder = "INBOX") {
    testing::SampleMail mail;
    mail.from = from;
    mail.to = "ann@quorvel.test";
    mail.messageId = newId("m") + "@example.org";
    deliver(ann, mail.raw(), folder);
    service->clock.advanceSeconds(60);
  }

  void sentTo(const std::string& to, const std::string& cc = "") {
    testing::SampleMail mail;
    mail.from = "ann@quorvel.test";
    mail.to = to;
    mail.cc = cc;
    mail.messageId = newId("m") + "@example.org";
    deliver(ann, mail.raw(), "Sent");
    service->clock.advanceSeconds(60);
  }

  std::vector<std::string> suggest(const std::string& query, int limit = 10) {
    auto list = service->db.read(
        [&](store::Connection& db) { return mail::suggestAddresses(db, ann, query, limit); });
    std::vector<std::string> emails;
    for (const auto& entry : list) emails.push_back(entry["email"]);
    return emails;
  }
};

TEST_F(AddressSuggestions, ContactsComeFirstThenCorrespondentsMostRecentFirst) {
  received("Old Kim <kim.old@example.org>");
  received("Spammy Kim <kim.spam@example.org>", "Junk");
  sentTo("Kim Sent <kim.sent@example.org>", "carl@example.org");
  received("Kim Contact <kim@contact.org>");  // also a contact: listed once, as the contact
  received("Newest <newest.kim@example.org>");
  contact("Zed", "Kimball", "zed@contact.org");
  contact("Kim", "Alpha", "kim@contact.org");

  EXPECT_EQ(suggest("KIM"),
            (std::vector<std::string>{"kim@contact.org", "zed@contact.org", "newest.kim@example.org",
                                      "kim.sent@example.org", "kim.old@example.org"}));
  EXPECT_EQ(suggest("kim", 3).size(), 3u);
  EXPECT_EQ(suggest("carl"), (std::vector<std::string>{"carl@example.org"}));
  EXPECT_TRUE(suggest("   ").empty());
}

TEST_F(AddressSuggestions, WildcardsInTheQueryAreTakenLiterally) {
  received("Percent <a%b@example.org>");
  received("Under <a_b@example.org>");
  received("Plain <axb@example.org>");
  EXPECT_EQ(suggest("a%b"), (std::vector<std::string>{"a%b@example.org"}));
  EXPECT_EQ(suggest("a_b"), (std::vector<std::string>{"a_b@example.org"}));
  EXPECT_EQ(suggest("%").size(), 1u);
  EXPECT_TRUE(suggest("'; DROP TABLE messages; --").empty());
}

class UndoHold : public testing::ServiceFixture {};

TEST_F(UndoHold, ACancelAfterTheHoldIsRefusedEvenBeforeTheRelease) {
  service->profile.updateSettings(ann, {{"undoSendSeconds", 5}});
  auto sent = service->sending.send(ann, {{"to", "bob@quorvel.test"}, {"subject", "Late"}, {"text", "x"}});
  EXPECT_EQ(sent["undoSeconds"], 5);
  service->clock.advanceSeconds(5);  // the release has not run
  try {
    service->sending.cancel(ann, sent["submissionId"]);
    FAIL() << "cancelled after the hold";
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 409);
  }

  // The hold is read at every send.
  service->profile.updateSettings(ann, {{"undoSendSeconds", 20}});
  auto next = service->sending.send(ann, {{"to", "bob@quorvel.test"}, {"subject", "Next"}, {"text", "x"}});
  EXPECT_EQ(next["undoSeconds"], 20);
  service->clock.advanceSeconds(19);
  EXPECT_EQ(service->sending.cancel(ann, next["submissionId"])["subject"], "Next");
}

TEST_F(UndoHold, AMessageWithoutHtmlIsSentAsTextOnly) {
  service->profile.updateSettings(ann, {{"undoSendSeconds", 0}});
  service->sending.send(ann, {{"to", "bob@quorvel.test"}, {"subject", "Plain"}, {"text", "a <b> & c"}});
  auto inbox = folderPage(bob, "INBOX")["messages"];
  ASSERT_EQ(inbox.size(), 1u);
  auto detail = service->reader.getMessage(bob, inbox[0]["filename"], true)["message"];
  EXPECT_EQ(detail["text"].get<std::string>().find("a <b> & c"), 0u);
  EXPECT_TRUE(detail["html"].is_null() || detail["html"] == "") << detail["html"];
}

TEST_F(AddressSuggestions, FollowsMailMovedOutOfJunkAndKeepsTheNewestName) {
  received("Junk Kim <kim.junk@example.org>", "Junk");
  EXPECT_TRUE(suggest("kim.junk").empty());
  service->db.write([&](store::Connection& db) {
    db.exec("UPDATE messages SET folder = 'INBOX' WHERE from_addr = 'kim.junk@example.org'");
  });
  EXPECT_EQ(suggest("kim.junk"), (std::vector<std::string>{"kim.junk@example.org"}));

  received("Dana Old <Dana@Example.org>");
  sentTo("Dana Whitfield <dana@example.org>", "dana@example.org");
  auto list = service->db.read([&](store::Connection& db) { return mail::suggestAddresses(db, ann, "whitfield", 5); });
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["email"], "dana@example.org");
  EXPECT_EQ(list[0]["name"], "Dana Whitfield");
  EXPECT_TRUE(suggest("Dana Old").empty());
}

}  // namespace
}  // namespace quorvel::service
