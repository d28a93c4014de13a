#include <gtest/gtest.h>

#include "auth/secret_box.hpp"
#include "common/api_error.hpp"
#include "common/text.hpp"
#include "mail/sender_blocks.hpp"
#include "mime/message_parser.hpp"
#include "store/block_store.hpp"
#include "store/message_store.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class MailboxTools : public testing::ServiceFixture {
 protected:
  void advance(std::int64_t seconds) {
    service->clock.advanceSeconds(seconds);
    service->runDueWork(service->clock.nowSeconds());
  }

  nlohmann::json inbox(const std::string& mailbox) {
    return folderPage(mailbox, "INBOX")["messages"];
  }

  // The text/calendar part of a stored message.
  std::string calendarOf(const std::string& mailbox, const std::string& id) {
    auto detail = service->reader.getMessage(mailbox, id, true)["message"];
    for (const auto& attachment : detail["attachments"]) {
      if (text::startsWith(attachment["contentType"].get<std::string>(), "text/calendar")) {
        return service->reader.attachment(mailbox, attachment["blobId"]).data;
      }
    }
    return {};
  }
};

TEST_F(MailboxTools, InvitationsReachLocalGuestsAndRepliesReachTheOrganizer) {
  auto calendars = service->calendars.calendars(ann)["calendars"];
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_TRUE(calendars[0]["isDefault"]);
  std::string calendar = calendars[0]["id"];

  auto created = service->calendars.createEvent(
      ann, calendar,
      {{"title", "Planning, Q3"},
       {"start", "2024-07-01T09:30:00"},
       {"timeZone", "Europe/Berlin"},
       {"durationMinutes", 90},
       {"location", "Room 4"},
       {"participants", {{{"email", "bob@quorvel.test"}}, {{"email", "far@example.org"}}}},
       {"sendInvites", true}});
  EXPECT_EQ(created["invites"], (nlohmann::json{{"sent", 2}, {"failed", 0}}));
  EXPECT_EQ(created["event"]["duration"], "PT1H30M");

  // 09:30 in Berlin in July is 07:30 UTC; the range query finds it by its instant.
  auto july = service->calendars.events(ann, calendar, std::string("2024-07-01T07:00:00Z"),
                                        std::string("2024-07-01T08:00:00Z"))["events"];
  ASSERT_EQ(july.size(), 1u);
  EXPECT_TRUE(service->calendars
                  .events(ann, calendar, std::string("2024-07-01T09:00:00Z"),
                          std::string("2024-07-02T00:00:00Z"))["events"]
                  .empty());

  auto bobInbox = inbox(bob);
  ASSERT_EQ(bobInbox.size(), 1u);
  EXPECT_EQ(bobInbox[0]["subject"], "Invitation: Planning, Q3");
  std::string ics = calendarOf(bob, bobInbox[0]["filename"]);
  EXPECT_NE(ics.find("METHOD:REQUEST"), std::string::npos);
  EXPECT_NE(ics.find("SUMMARY:Planning\\, Q3"), std::string::npos);
  EXPECT_NE(ics.find("DTSTART:20240701T073000Z"), std::string::npos);
  EXPECT_NE(ics.find("ATTENDEE;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;RSVP=TRUE:mailto:bob@"),
            std::string::npos);

  service->calendars.sendRsvp(bob, {{"uid", created["event"]["uid"]},
                                    {"summary", "Planning, Q3"},
                                    {"start", "2024-07-01T07:30:00"},
                                    {"timeZone", "Etc/UTC"},
                                    {"organizerEmail", "ann@quorvel.test"},
                                    {"partstat", "ACCEPTED"}});
  auto annInbox = inbox(ann);
  ASSERT_EQ(annInbox.size(), 1u);
  EXPECT_EQ(annInbox[0]["subject"], "Accepted: Planning, Q3");
  std::string reply = calendarOf(ann, annInbox[0]["filename"]);
  EXPECT_NE(reply.find("METHOD:REPLY"), std::string::npos);
  EXPECT_NE(reply.find("PARTSTAT=ACCEPTED"), std::string::npos);

  EXPECT_THROW(
      service->calendars.createEvent(ann, calendar, {{"title", " "}, {"start", "2024-01-01"}}),
      ApiError);
  EXPECT_THROW(service->calendars.createEvent(ann, calendar, {{"title", "x"}, {"start", "soon"}}),
               ApiError);
  EXPECT_THROW(service->calendars.sendRsvp(bob, {{"uid", "u"}, {"partstat", "ACCEPTED"}}),
               ApiError);
}

TEST_F(MailboxTools, AllDayEventsCoverWholeDays) {
  std::string calendar = service->calendars.calendars(ann)["calendars"][0]["id"];
  auto event = service->calendars.createEvent(ann, calendar,
                                              {{"title", "Holiday"},
                                               {"start", "2024-05-06T00:00:00"},
                                               {"isAllDay", true},
                                               {"durationMinutes", 3 * 1440}})["event"];
  EXPECT_EQ(event["duration"], "P3D");
  auto inRange = [&](const char* from, const char* to) {
    return service->calendars.events(ann, calendar, std::string(from), std::string(to))["events"]
        .size();
  };
  EXPECT_EQ(inRange("2024-05-08T00:00:00Z", "2024-05-08T23:59:59Z"), 1u);
  EXPECT_EQ(inRange("2024-05-09T00:00:00Z", "2024-05-09T23:59:59Z"), 0u);
  service->calendars.updateEvent(ann, calendar, event["id"], {{"durationMinutes", 4 * 1440}});
  EXPECT_EQ(inRange("2024-05-09T00:00:00Z", "2024-05-09T23:59:59Z"), 1u);
  service->calendars.deleteEvent(ann, calendar, event["id"]);
  EXPECT_EQ(inRange("2024-05-01T00:00:00Z", "2024-05-31T00:00:00Z"), 0u);
  EXPECT_THROW(service->calendars.deleteEvent(ann, calendar, event["id"]), ApiError);
}

TEST_F(MailboxTools, BlockedSendersGoToJunk) {
  service->db.write([&](store::Connection& db) {
    store::insertBlock(db, {"blk_1", bob, "domain", "spammy.example", 0});
    store::insertBlock(db, {"blk_2", bob, "email", "ann@quorvel.test", 0});
  });
  service->sending.send(ann, {{"to", "bob@quorvel.test"}, {"subject", "Hi"}, {"text", "x"}});
  advance(10);
  EXPECT_TRUE(inbox(bob).empty());
  EXPECT_EQ(folderPage(bob, "Junk")["messages"].size(), 1u);

  service->db.write([&](store::Connection& db) {
    EXPECT_TRUE(mail::isBlockedSender(db, bob, "News@Mail.Spammy.Example"));
    EXPECT_FALSE(mail::isBlockedSender(db, bob, "someone@notspammy.example"));
    EXPECT_FALSE(mail::isBlockedSender(db, ann, "ann@quorvel.test"));
  });
}

TEST_F(MailboxTools, ReadReceiptsAreReportsDeliveredToTheRequester) {
  testing::SampleMail asking;
  asking.from = "Bob Local <bob@quorvel.test>";
  asking.to = "ann@quorvel.test";
  asking.messageId = "asks@quorvel.test";
  asking.extraHeaders = "Disposition-Notification-To: bob@quorvel.test\r\n";
  std::string id = deliver(ann, asking.raw());
  EXPECT_EQ(service->reader.getMessage(ann, id, true)["message"]["dispositionNotificationTo"],
            "bob@quorvel.test");

  service->sending.sendReadReceipt(ann, "<asks@quorvel.test>", "bob@quorvel.test", "Hello");
  auto bobInbox = inbox(bob);
  ASSERT_EQ(bobInbox.size(), 1u);
  EXPECT_EQ(bobInbox[0]["subject"], "Read: Hello");
  EXPECT_EQ(bobInbox[0]["inReplyTo"], "<asks@quorvel.test>");
  std::string raw = service->reader.rawMessage(bob, bobInbox[0]["filename"]);
  EXPECT_NE(raw.find("report-type=disposition-notification"), std::string::npos);
  EXPECT_NE(raw.find("Disposition: manual-action/MDN-sent-manually; displayed"), std::string::npos);
  EXPECT_NE(raw.find("Original-Message-ID: <asks@quorvel.test>"), std::string::npos);
  EXPECT_EQ(folderPage(ann, "Sent")["pagination"]["total"], 0);  // receipts are not filed

  EXPECT_THROW(service->sending.sendReadReceipt(ann, "<unknown@x>", "bob@quorvel.test", ""),
               ApiError);
  EXPECT_THROW(service->sending.sendReadReceipt(ann, "<asks@quorvel.test>", "a@x.org, b@x.org", ""),
               ApiError);
}

TEST_F(MailboxTools, RemoteAccountPasswordsAreSealedWithTheInstallationKey) {
  auto sealed = auth::seal(service->remoteAccountKey, "app-password-123");
  EXPECT_EQ(sealed.find("app-password-123"), std::string::npos);
  EXPECT_EQ(auth::unseal(service->remoteAccountKey, sealed), "app-password-123");
  auth::SecretKey other{};
  EXPECT_FALSE(auth::unseal(other, sealed));
  sealed[sealed.size() - 1] ^= 1;
  EXPECT_FALSE(auth::unseal(service->remoteAccountKey, sealed));
}

}  // namespace
}  // namespace quorvel::service
