#include <gtest/gtest.h>

#include "common/api_error.hpp"
#include "common/time_format.hpp"
#include "store/blob_store.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class Sending : public testing::ServiceFixture {
 protected:
  // Moves the service clock and runs what became due, as the worker would.
  void advance(std::int64_t seconds) {
    service->clock.advanceSeconds(seconds);
    service->runDueWork(service->clock.nowSeconds());
  }

  std::int64_t total(const std::string& mailbox, const std::string& folder) {
    return folderPage(mailbox, folder)["pagination"]["total"];
  }

  nlohmann::json message(const std::string& to = "Bob <bob@quorvel.test>, outside@example.org") {
    return {{"to", to},
            {"bcc", "secret@quorvel.test"},
            {"subject", "Quarterly numbers"},
            {"html", "<p>Numbers are <b>in</b>.</p>"},
            {"text", "Numbers are in."},
            {"requestReadReceipt", true}};
  }
};

TEST_F(Sending, AHeldMessageIsFiledAndDeliveredOnlyWhenTheHoldEnds) {
  auto sent = service->sending.send(ann, message());
  EXPECT_EQ(sent["undoSeconds"], 10);  // the mailbox's default undoSendSeconds
  EXPECT_EQ(sent["holdForSeconds"], 10);

  advance(9);
  EXPECT_EQ(total(ann, "Sent"), 0);
  EXPECT_EQ(total(bob, "INBOX"), 0);

  advance(1);
  EXPECT_EQ(total(ann, "Sent"), 1);
  auto inbox = folderPage(bob, "INBOX");
  ASSERT_EQ(inbox["pagination"]["total"], 1);
  auto delivered = inbox["messages"][0];
  EXPECT_FALSE(delivered["isRead"]);
  EXPECT_EQ(delivered["subject"], "Quarterly numbers");
  EXPECT_EQ(delivered["fromName"], "Ann Local");

  // Bcc stays in the sender's copy only; the receipt request travels.
  auto detail = service->reader.getMessage(bob, delivered["filename"], true)["message"];
  EXPECT_TRUE(detail["bcc"].empty());
  EXPECT_EQ(detail["dispositionNotificationTo"], "ann@quorvel.test");
  auto sentCopy = folderPage(ann, "Sent")["messages"][0];
  EXPECT_EQ(service->reader.getMessage(ann, sentCopy["filename"], true)["message"]["bcc"].size(),
            1u);
  EXPECT_EQ(sentCopy["filename"], sent["emailId"]);

  EXPECT_THROW(service->sending.cancel(ann, sent["submissionId"]), ApiError);
  EXPECT_EQ(service->sending.quota(ann)["emailsSentToday"], 1);
}

TEST_F(Sending, CancellingDuringTheHoldKeepsTheMessageAsADraft) {
  auto sent = service->sending.send(ann, message());
  advance(5);
  auto cancelled = service->sending.cancel(ann, sent["submissionId"]);
  EXPECT_EQ(cancelled["subject"], "Quarterly numbers");
  EXPECT_EQ(cancelled["to"].size(), 2u);
  EXPECT_EQ(cancelled["html"], "<p>Numbers are <b>in</b>.</p>");

  advance(60);
  EXPECT_EQ(total(ann, "Sent"), 0);
  EXPECT_EQ(total(bob, "INBOX"), 0);
  auto drafts = folderPage(ann, "Drafts");
  ASSERT_EQ(drafts["pagination"]["total"], 1);
  EXPECT_EQ(drafts["messages"][0]["filename"], cancelled["draftId"]);
  EXPECT_TRUE(drafts["messages"][0]["isDraft"]);
  EXPECT_EQ(service->sending.quota(ann)["emailsSentToday"], 0);

  try {
    service->sending.cancel(ann, sent["submissionId"]);
    FAIL();
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 409);
  }
  EXPECT_THROW(service->sending.cancel(bob, sent["submissionId"]), ApiError);  // not bob's
}

TEST_F(Sending, AHoldOfZeroSendsAtOnceAndRepliesJoinTheConversation) {
  service->profile.updateSettings(ann, {{"undoSendSeconds", 0}});
  testing::SampleMail original;
  original.from = "Bob Local <bob@quorvel.test>";
  original.to = "ann@quorvel.test";
  original.messageId = "root@quorvel.test";
  std::string received = deliver(ann, original.raw());
  deliver(bob, original.raw(), "Sent");

  auto reply = message("bob@quorvel.test");
  reply["inReplyTo"] = "<root@quorvel.test>";
  reply["references"] = "<root@quorvel.test>";
  auto sent = service->sending.send(ann, reply);
  EXPECT_EQ(sent["undoSeconds"], 0);

  auto bobInbox = folderPage(bob, "INBOX")["messages"];
  ASSERT_EQ(bobInbox.size(), 1u);
  EXPECT_EQ(bobInbox[0]["threadId"], "root@quorvel.test");
  auto annSent = folderPage(ann, "Sent")["messages"];
  EXPECT_EQ(annSent[0]["threadId"], "root@quorvel.test");
  auto answered = service->reader.getMessage(ann, received, true)["message"];
  EXPECT_TRUE(answered["flags"]["answered"]);
}

TEST_F(Sending, ScheduledMessagesWaitAreListedAndCanBeCancelled) {
  std::int64_t now = service->clock.nowSeconds();
  auto request = message("bob@quorvel.test");
  request["sendAt"] = timefmt::isoUtc(now + 3600);
  auto first = service->sending.sendScheduled(ann, request);
  request["subject"] = "Second";
  auto second = service->sending.sendScheduled(ann, request);

  auto listed = service->sending.listScheduled(ann);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["emailId"], first["emailId"]);
  EXPECT_EQ(listed[0]["envelope"]["rcptTo"],
            nlohmann::json::array({"bob@quorvel.test", "secret@quorvel.test"}));
  EXPECT_EQ(listed[0]["sendAt"], timefmt::isoUtc(now + 3600));
  // The held message can be opened from the scheduled list.
  EXPECT_EQ(service->reader.getMessage(ann, first["emailId"], true)["message"]["subject"],
            "Quarterly numbers");

  service->sending.cancel(ann, second["submissionId"]);
  advance(3599);
  EXPECT_EQ(total(bob, "INBOX"), 0);
  advance(1);
  EXPECT_EQ(total(bob, "INBOX"), 1);
  EXPECT_EQ(total(ann, "Sent"), 1);
  EXPECT_TRUE(service->sending.listScheduled(ann).empty());

  request["sendAt"] = timefmt::isoUtc(service->clock.nowSeconds() - 86400);
  EXPECT_THROW(service->sending.sendScheduled(ann, request), ApiError);
  request["sendAt"] = "next tuesday";
  EXPECT_THROW(service->sending.sendScheduled(ann, request), ApiError);
}

TEST_F(Sending, RefusesWhatCannotBeSentWithoutStoringAnything) {
  EXPECT_THROW(service->sending.send(ann, {{"subject", "nobody"}}), ApiError);
  EXPECT_THROW(service->sending.send(ann, message("not-an-address")), ApiError);
  auto withIdentity = message();
  withIdentity["identityId"] = "idn_unknown";
  EXPECT_THROW(service->sending.send(ann, withIdentity), ApiError);
  auto withBlob = message();
  withBlob["attachments"] = {{{"blobId", "blob_missing"}}};
  EXPECT_THROW(service->sending.send(ann, withBlob), ApiError);

  service->db.write(
      [&](store::Connection& db) { store::updateMailboxLimits(db, ann, 1024 * 1024 * 1024, 1); });
  service->sending.send(ann, message());
  try {
    service->sending.send(ann, message());
    FAIL();
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 403);
    EXPECT_STREQ(error.what(), "Daily send limit reached (1/1)");
  }
  advance(60);
  EXPECT_EQ(total(ann, "Sent"), 1);
}

TEST_F(Sending, DraftsReplaceTheirPreviousVersionAndCarryAttachments) {
  store::BlobRecord blob;
  blob.id = "blob_test";
  blob.mailboxId = ann;
  blob.filename = "notes.txt";
  blob.contentType = "text/plain";
  blob.data = "attached words";
  blob.size = static_cast<std::int64_t>(blob.data.size());
  service->db.write([&](store::Connection& db) { store::insertBlob(db, blob); });

  auto first = service->sending.saveDraft(ann, {{"subject", "Draft one"}, {"text", "v1"}});
  auto second = service->sending.saveDraft(
      ann, {{"subject", "Draft two"},
            {"html", "<p>v2</p>"},
            {"to", "bob@quorvel.test"},
            {"oldDraftId", first["draftId"]},
            {"attachments", {{{"blobId", "blob_test"}, {"name", "renamed.txt"}}}}});
  auto drafts = folderPage(ann, "Drafts")["messages"];
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0]["filename"], second["draftId"]);
  auto detail = service->reader.getMessage(ann, second["draftId"], false)["message"];
  ASSERT_EQ(detail["attachments"].size(), 1u);
  EXPECT_EQ(detail["attachments"][0]["filename"], "renamed.txt");
  auto bytes = service->reader.attachment(ann, detail["attachments"][0]["blobId"]);
  EXPECT_EQ(bytes.data, "attached words");
  EXPECT_EQ(total(bob, "INBOX"), 0);  // a draft is never delivered
}

TEST_F(Sending, AComposedMessageCarriesOnlyWhatTheWriterChose) {
  service->profile.updateSettings(ann, {{"undoSendSeconds", 0}});
  store::BlobRecord blob;
  blob.id = "blob_pdf";
  blob.mailboxId = ann;
  blob.filename = "upload.bin";
  blob.contentType = "application/octet-stream";
  blob.data = "%PDF-1.4 tiny";
  blob.size = static_cast<std::int64_t>(blob.data.size());
  service->db.write([&](store::Connection& db) { store::insertBlob(db, blob); });

  // No receipt asked: no receipt header. The picture travels inside the HTML.
  const std::string picture = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  service->sending.send(
      ann, {{"to", "bob@quorvel.test"},
            {"subject", "Report"},
            {"html", "<p>See <img src=\"" + picture + "\"></p>"},
            {"text", "See"},
            {"attachments",
             {{{"blobId", "blob_pdf"}, {"name", "report.pdf"}, {"type", "application/pdf"}, {"size", 13}}}}});
  // Plain-text mode leaves the HTML out; the receipt request goes with it.
  service->sending.send(ann, {{"to", "bob@quorvel.test"},
                              {"subject", "Plain"},
                              {"text", "Just text"},
                              {"requestReadReceipt", true}});

  auto inbox = folderPage(bob, "INBOX")["messages"];
  ASSERT_EQ(inbox.size(), 2u);
  for (const auto& row : inbox) {
    std::string id = row["filename"];
    auto detail = service->reader.getMessage(bob, id, true)["message"];
    std::string raw = service->reader.rawMessage(bob, id);
    if (row["subject"] == "Report") {
      EXPECT_EQ(raw.find("Disposition-Notification-To"), std::string::npos);
      EXPECT_FALSE(detail.contains("dispositionNotificationTo"));
      ASSERT_EQ(detail["attachments"].size(), 1u);
      EXPECT_EQ(detail["attachments"][0]["filename"], "report.pdf");
      EXPECT_EQ(detail["attachments"][0]["contentType"], "application/pdf");
      EXPECT_NE(detail["html"].get<std::string>().find(picture), std::string::npos);
    } else {
      EXPECT_NE(raw.find("Disposition-Notification-To: "), std::string::npos);
      EXPECT_EQ(raw.find("text/html"), std::string::npos);
      EXPECT_NE(raw.find("Just text"), std::string::npos);
    }
  }

  // A message over the size limit is refused with a status and words the writer understands.
  // 27 MB of file grows past 35 MB once encoded for mail.
  blob.id = "blob_big";
  blob.data.assign(27 * 1024 * 1024, 'x');
  blob.size = static_cast<std::int64_t>(blob.data.size());
  service->db.write([&](store::Connection& db) { store::insertBlob(db, blob); });
  try {
    service->sending.send(ann, {{"to", "bob@quorvel.test"},
                                {"subject", "Huge"},
                                {"text", "Big file"},
                                {"attachments", {{{"blobId", "blob_big"}, {"name", "big.bin"}}}}});
    FAIL();
  } catch (const ApiError& error) {
    EXPECT_EQ(error.status(), 413);
    EXPECT_STREQ(error.what(), "The message is too large (at most 35 MB)");
  }
}

TEST_F(Sending, SnoozedMailWakesInTheInboxUnread) {
  testing::SampleMail mail;
  std::string id = deliver(ann, mail.raw());
  service->actions.setRead(ann, id, true);
  std::int64_t wake = service->clock.nowSeconds() + 3600;
  service->actions.snooze(ann, id, wake);
  EXPECT_EQ(total(ann, "INBOX"), 0);
  auto snoozed = folderPage(ann, "snoozed")["messages"];
  ASSERT_EQ(snoozed.size(), 1u);
  EXPECT_EQ(snoozed[0]["snoozeUntil"], timefmt::isoUtc(wake));

  advance(3599);
  EXPECT_EQ(total(ann, "INBOX"), 0);
  advance(1);
  auto inbox = folderPage(ann, "INBOX")["messages"];
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_FALSE(inbox[0]["isRead"]);
  EXPECT_FALSE(inbox[0].contains("snoozeUntil"));
  EXPECT_EQ(total(ann, "snoozed"), 0);

  // Moved out by hand before waking: it stays where the user put it.
  service->actions.snooze(ann, id, service->clock.nowSeconds() + 60);
  service->actions.move(ann, id, "Archive");
  advance(120);
  EXPECT_EQ(total(ann, "Archive"), 1);
  EXPECT_EQ(total(ann, "INBOX"), 0);
}

TEST_F(Sending, TrashIsEmptiedAfterThirtyDays) {
  testing::SampleMail mail;
  std::string id = deliver(ann, mail.raw());
  service->actions.remove(ann, id);
  EXPECT_EQ(total(ann, "Trash"), 1);
  advance(29 * 86400);
  EXPECT_EQ(total(ann, "Trash"), 1);
  advance(2 * 86400);
  EXPECT_EQ(total(ann, "Trash"), 0);
}

}  // namespace
}  // namespace quorvel::service
