#include "sending/send_service.hpp"

#include <set>

#include "common/api_error.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/time_format.hpp"
#include "mail/delivery.hpp"
#include "mail/folder_names.hpp"
#include "mail/message_json.hpp"
#include "mime/address_parser.hpp"
#include "mime/html_text.hpp"
#include "mime/message_parser.hpp"
#include "mime/receipt_builder.hpp"
#include "sending/send_quota.hpp"
#include "store/blob_store.hpp"
#include "store/change_log.hpp"
#include "store/identity_store.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::sending {

namespace {

constexpr std::int64_t kMaxMessageBytes = 35LL * 1024 * 1024;
// A scheduled time up to this far in the past (a picker's current minute) means "now".
constexpr std::int64_t kScheduleGraceSeconds = 300;

store::MailboxRecord requireMailbox(store::Connection& db, const std::string& mailboxId) {
  auto mailbox = store::findMailboxById(db, mailboxId);
  if (!mailbox) throw notFound("Mailbox not found");
  return *mailbox;
}

std::vector<std::string> envelopeRecipients(const mime::OutgoingMessage& message) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto* list : {&message.to, &message.cc, &message.bcc}) {
    for (const auto& address : *list) {
      if (seen.insert(text::toLower(address.email)).second) out.push_back(address.email);
    }
  }
  return out;
}

std::vector<std::string> envelopeRecipients(const mime::ParsedMessage& message) {
  mime::OutgoingMessage outgoing;
  outgoing.to = message.to;
  outgoing.cc = message.cc;
  outgoing.bcc = message.bcc;
  return envelopeRecipients(outgoing);
}

nlohmann::json submissionJson(const store::SubmissionRecord& submission) {
  auto rcpt = nlohmann::json::parse(submission.rcptJson, nullptr, false);
  auto to = nlohmann::json::parse(submission.toJson, nullptr, false);
  return {{"id", submission.id},
          {"emailId", submission.emailId},
          {"to", to.is_array() ? to : nlohmann::json::array()},
          {"envelope",
           {{"mailFrom", submission.mailFrom},
            {"rcptTo", rcpt.is_array() ? rcpt : nlohmann::json::array()}}},
          {"subject", submission.subject},
          {"preview", submission.preview},
          {"sendAt", timefmt::isoUtc(submission.sendAt)},
          {"createdAt", timefmt::isoUtc(submission.createdAt)},
          {"status", submission.status}};
}

}  // namespace

SendService::SendService(store::Database& db, ServiceClock& clock, mail::MailOptions options,
                         mail::MailboxProfile& profile, mail::MessageActions& actions)
    : db_(db), clock_(clock), options_(options), profile_(profile), actions_(actions) {}

SendService::Prepared SendService::prepare(const std::string& mailboxId,
                                           const ComposeRequest& request, std::int64_t date,
                                           bool draft, const std::string& actorId) {
  Prepared prepared;
  std::vector<store::BlobRecord> blobs;
  std::optional<store::IdentityRecord> identity;
  std::optional<store::MailboxRecord> actor;
  db_.read([&](store::Connection& db) {
    prepared.mailbox = requireMailbox(db, mailboxId);
    if (!actorId.empty() && actorId != mailboxId) actor = store::findMailboxById(db, actorId);
    if (request.identityId) {
      identity = store::findIdentity(db, mailboxId, *request.identityId);
      if (!identity) throw badRequest("Unknown sender identity: " + *request.identityId);
    }
    for (const auto& ref : request.attachments) {
      auto blob = store::findBlob(db, mailboxId, ref.blobId);
      if (!blob) throw badRequest("Attachment not found: " + ref.blobId);
      if (!ref.name.empty()) blob->filename = ref.name;
      if (!ref.type.empty()) blob->contentType = ref.type;
      blobs.push_back(std::move(*blob));
    }
  });

  auto& message = prepared.message;
  if (identity) {
    message.from = {identity->name, identity->email};
    if (!identity->replyTo.empty()) message.replyTo = {{"", identity->replyTo}};
  } else {
    message.from = {prepared.mailbox.displayName, prepared.mailbox.address};
  }
  if (actor) message.sender = mime::MailAddress{actor->displayName, actor->address};
  message.to = request.to;
  message.cc = request.cc;
  message.bcc = request.bcc;
  message.subject = request.subject;
  message.text = request.text;
  message.html = request.html;
  message.messageId = mime::newMessageId(mime::emailDomain(message.from.email));
  message.inReplyTo = request.inReplyTo;
  message.references = request.references;
  if (request.requestReadReceipt && !draft) message.dispositionNotificationTo = message.from.email;
  message.date = date;
  for (auto& blob : blobs) {
    message.attachments.push_back({blob.filename, blob.contentType, std::move(blob.data), ""});
  }
  prepared.raw = mime::buildMessage(message);
  if (static_cast<std::int64_t>(prepared.raw.size()) > kMaxMessageBytes) {
    throw ApiError(413, "The message is too large (at most 35 MB)");
  }
  return prepared;
}

store::SubmissionRecord SendService::submissionFor(const Prepared& prepared,
                                                   const std::string& kind, std::int64_t sendAt,
                                                   std::int64_t now) const {
  store::SubmissionRecord submission;
  submission.id = newId("sub");
  submission.mailboxId = prepared.mailbox.id;
  submission.emailId = mail::newMessageUid(sendAt);
  submission.kind = kind;
  submission.raw = prepared.raw;
  submission.mailFrom = prepared.message.from.email;
  submission.rcptJson = nlohmann::json(envelopeRecipients(prepared.message)).dump();
  submission.toJson = mime::addressesToJson(prepared.message.to).dump();
  submission.subject = prepared.message.subject;
  std::string body = prepared.message.text.empty() && prepared.message.html
                         ? mime::htmlToText(*prepared.message.html)
                         : prepared.message.text;
  submission.preview = mime::makePreview(body);
  submission.sendAt = sendAt;
  submission.createdAt = now;
  return submission;
}

nlohmann::json SendService::send(const std::string& mailboxId, const nlohmann::json& body,
                                 const std::string& actorId) {
  ComposeRequest request = parseComposeRequest(body);
  if (!request.hasRecipients()) throw badRequest("Add at least one recipient");
  int hold = profile_.undoSendSeconds(mailboxId);
  std::int64_t now = clock_.nowSeconds();
  Prepared prepared = prepare(mailboxId, request, now, false, actorId);
  auto submission = submissionFor(prepared, "send", now + hold, now);
  db_.write([&](store::Connection& db) {
    checkSendAllowed(db, requireMailbox(db, mailboxId), submission.sendAt,
                     static_cast<std::int64_t>(prepared.raw.size()));
    store::insertSubmission(db, submission);
    if (hold == 0) release(db, submission, now);
  });
  return {{"submissionId", submission.id},
          {"emailId", submission.emailId},
          {"undoSeconds", hold},
          {"holdForSeconds", hold},
          {"sendAt", timefmt::isoUtc(submission.sendAt)},
          {"messageId", "<" + prepared.message.messageId + ">"}};
}

nlohmann::json SendService::sendScheduled(const std::string& mailboxId, const nlohmann::json& body,
                                          const std::string& actorId) {
  ComposeRequest request = parseComposeRequest(body);
  if (!request.hasRecipients()) throw badRequest("Add at least one recipient");
  if (!request.sendAt) throw badRequest("Missing field: sendAt");
  auto sendAtMillis = timefmt::parseIso8601Millis(*request.sendAt);
  if (!sendAtMillis) throw badRequest("sendAt must be a date and time in ISO 8601 form");
  std::int64_t now = clock_.nowSeconds();
  std::int64_t sendAt = *sendAtMillis / 1000;
  if (sendAt < now - kScheduleGraceSeconds)
    throw badRequest("The scheduled time has already passed");
  sendAt = std::max(sendAt, now);
  Prepared prepared = prepare(mailboxId, request, sendAt, false, actorId);
  auto submission = submissionFor(prepared, "scheduled", sendAt, now);
  db_.write([&](store::Connection& db) {
    checkSendAllowed(db, requireMailbox(db, mailboxId), sendAt,
                     static_cast<std::int64_t>(prepared.raw.size()));
    store::insertSubmission(db, submission);
  });
  return {{"submissionId", submission.id},
          {"id", submission.id},
          {"emailId", submission.emailId},
          {"sendAt", timefmt::isoUtc(sendAt)}};
}

void SendService::scheduleRaw(store::Connection& db, const store::MailboxRecord& mailbox,
                              const std::string& raw, std::int64_t sendAt, std::int64_t now) {
  auto parsed = mime::parseMessage(raw);
  if (!parsed) throw badRequest("The message source is not a valid Internet message");
  store::SubmissionRecord submission;
  submission.id = newId("sub");
  submission.mailboxId = mailbox.id;
  submission.emailId = mail::newMessageUid(sendAt);
  submission.kind = "scheduled";
  submission.raw = raw;
  submission.mailFrom = parsed->from.empty() ? mailbox.address : parsed->from.front().email;
  submission.rcptJson = nlohmann::json(envelopeRecipients(*parsed)).dump();
  submission.toJson = mime::addressesToJson(parsed->to).dump();
  submission.subject = parsed->subject;
  submission.preview = mime::makePreview(parsed->readableText());
  submission.sendAt = sendAt;
  submission.createdAt = now;
  store::insertSubmission(db, submission);
}

nlohmann::json SendService::sendNow(const std::string& mailboxId, const std::string& raw,
                                    const std::string& kind) {
  auto parsed = mime::parseMessage(raw);
  if (!parsed) throw ApiError(500, "The message could not be built");
  std::int64_t now = clock_.nowSeconds();
  store::SubmissionRecord submission;
  submission.id = newId("sub");
  submission.mailboxId = mailboxId;
  submission.emailId = mail::newMessageUid(now);
  submission.kind = kind;
  submission.raw = raw;
  submission.mailFrom = parsed->from.empty() ? std::string() : parsed->from.front().email;
  submission.rcptJson = nlohmann::json(envelopeRecipients(*parsed)).dump();
  submission.toJson = mime::addressesToJson(parsed->to).dump();
  submission.subject = parsed->subject;
  submission.preview = mime::makePreview(parsed->readableText());
  submission.sendAt = now;
  submission.createdAt = now;
  db_.write([&](store::Connection& db) {
    checkSendAllowed(db, requireMailbox(db, mailboxId), now, static_cast<std::int64_t>(raw.size()));
    store::insertSubmission(db, submission);
    release(db, submission, now);
  });
  return {{"submissionId", submission.id},
          {"emailId", submission.emailId},
          {"messageId", "<" + parsed->messageId + ">"}};
}

nlohmann::json SendService::sendReadReceipt(const std::string& mailboxId,
                                            const std::string& originalMessageId,
                                            const std::string& requester,
                                            const std::string& originalSubject) {
  auto ids = mime::extractMessageIds(originalMessageId);
  std::string original = ids.empty() ? text::trim(originalMessageId) : ids.front();
  auto to = mime::parseRecipientText(requester);
  if (to.addresses.size() != 1 || !to.invalid.empty()) {
    throw badRequest("dispositionNotificationTo must be one email address");
  }
  auto mailbox = db_.read([&](store::Connection& db) {
    auto owner = requireMailbox(db, mailboxId);
    if (!store::findByMessageId(db, owner.id, original) &&
        !store::findMessage(db, owner.id, mail::baseUid(original))) {
      throw notFound("Original message not found");
    }
    return owner;
  });
  mime::ReadReceipt receipt;
  receipt.from = {mailbox.displayName, mailbox.address};
  receipt.to = to.addresses.front().email;
  receipt.originalMessageId = original;
  receipt.originalSubject = originalSubject;
  receipt.messageId = mime::newMessageId(mailbox.domain);
  receipt.date = clock_.nowSeconds();
  return sendNow(mailboxId, mime::buildReadReceipt(receipt), "receipt");
}

nlohmann::json SendService::cancel(const std::string& mailboxId, const std::string& submissionId) {
  return db_.write([&](store::Connection& db) {
    auto submission = store::findSubmission(db, mailboxId, submissionId);
    if (!submission) throw notFound("Submission not found");
    if (submission->status == "sent") throw conflict("The message has already been sent");
    if (submission->status == "cancelled") throw conflict("The submission was already cancelled");
    std::int64_t now = clock_.nowSeconds();
    // Once the hold is over the message is on its way, even if the release
    // has not run yet: a late cancel must not pretend to stop it.
    if (now >= submission->sendAt) throw conflict("The message has already been sent");
    store::finishSubmission(db, submission->id, "cancelled", now);

    // The writer's message is not lost: it comes back as a draft.
    auto parsed = mime::parseMessage(submission->raw);
    if (!parsed) throw ApiError(500, "The held message could not be read");
    mail::Placement placement;
    placement.folder = mail::kDrafts;
    placement.flags.seen = true;
    placement.flags.draft = true;
    std::string raw = mime::removeHeader(submission->raw, "Disposition-Notification-To");
    auto draft = mail::storeMessage(db, mailboxId, raw, placement, now, options_);
    return nlohmann::json{{"submissionId", submission->id},
                          {"draftId", draft.wireId},
                          {"to", mime::addressesToJson(parsed->to)},
                          {"cc", mime::addressesToJson(parsed->cc)},
                          {"bcc", mime::addressesToJson(parsed->bcc)},
                          {"subject", parsed->subject},
                          {"html", parsed->html},
                          {"text", parsed->text}};
  });
}

nlohmann::json SendService::listScheduled(const std::string& mailboxId) {
  auto pending = db_.read(
      [&](store::Connection& db) { return store::pendingSubmissions(db, mailboxId, "scheduled"); });
  auto list = nlohmann::json::array();
  for (const auto& submission : pending) list.push_back(submissionJson(submission));
  return list;
}

nlohmann::json SendService::saveDraft(const std::string& mailboxId, const nlohmann::json& body,
                                      const std::string& actorId) {
  ComposeRequest request = parseComposeRequest(body);
  std::int64_t now = clock_.nowSeconds();
  Prepared prepared = prepare(mailboxId, request, now, true, actorId);
  return db_.write([&](store::Connection& db) {
    auto mailbox = requireMailbox(db, mailboxId);
    if (mailbox.quotaBytes > 0 &&
        store::storedBytes(db, mailboxId) + static_cast<std::int64_t>(prepared.raw.size()) >
            mailbox.quotaBytes) {
      throw forbidden("Mailbox storage is full");
    }
    mail::Placement placement;
    placement.folder = mail::kDrafts;
    placement.flags.seen = true;
    placement.flags.draft = true;
    auto draft = mail::storeMessage(db, mailboxId, prepared.raw, placement, now, options_);
    if (request.oldDraftId) {
      auto old = store::findMessage(db, mailboxId, mail::baseUid(*request.oldDraftId));
      if (old && old->folder == mail::kDrafts && old->rowId != draft.rowId) {
        store::deleteMessage(db, old->rowId);
        store::recordChange(db, mailboxId, mail::wireId(*old, options_),
                            store::ChangeKind::Destroyed, now);
      }
    }
    return nlohmann::json{{"draftId", draft.wireId}, {"threadId", draft.threadId}};
  });
}

nlohmann::json SendService::quota(const std::string& mailboxId) {
  return db_.read([&](store::Connection& db) {
    return quotaJson(db, requireMailbox(db, mailboxId), clock_.nowSeconds());
  });
}

void SendService::release(store::Connection& db, const store::SubmissionRecord& submission,
                          std::int64_t now) {
  if (!store::finishSubmission(db, submission.id, "sent", now)) return;
  auto parsed = mime::parseMessage(submission.raw);
  if (!parsed) return;

  if (submission.kind != "receipt") {
    mail::Placement sent;
    sent.folder = mail::kSent;
    sent.flags.seen = true;
    sent.uid = submission.emailId;
    sent.receivedAt = now;
    mail::storeParsedMessage(db, submission.mailboxId, submission.raw, *parsed, sent, now,
                             options_);
  }

  // The sender's message that this one answers is marked answered.
  if (!parsed->inReplyTo.empty()) {
    if (auto original = store::findByMessageId(db, submission.mailboxId, parsed->inReplyTo)) {
      if (!original->flags.answered && original->folder != mail::kSent) {
        auto flags = original->flags;
        flags.answered = true;
        actions_.changeFlags(db, submission.mailboxId, *original, flags, now);
      }
    }
  }

  // Local delivery; Bcc stays only in the sender's copy.
  std::string delivered = mime::removeHeader(submission.raw, "Bcc");
  auto deliveredParsed = mime::parseMessage(delivered);
  if (!deliveredParsed) return;
  auto recipients = nlohmann::json::parse(submission.rcptJson, nullptr, false);
  if (!recipients.is_array()) return;
  for (const auto& address : recipients) {
    if (!address.is_string()) continue;
    auto mailbox = store::findMailboxByAddress(db, address.get<std::string>());
    if (!mailbox) continue;  // outside this service: recorded as sent, nothing to deliver
    mail::Placement inbox;
    inbox.receivedAt = now;
    mail::deliverIncoming(db, mailbox->id, delivered, *deliveredParsed, submission.mailFrom, inbox,
                          now, options_);
  }
}

int SendService::releaseDue(std::int64_t now) {
  auto due = db_.read([&](store::Connection& db) { return store::dueSubmissions(db, now); });
  int released = 0;
  for (const auto& id : due) {
    db_.write([&](store::Connection& db) {
      auto submission = store::findSubmissionById(db, id);
      if (!submission || submission->status != "pending") return;
      release(db, *submission, now);
      ++released;
    });
  }
  return released;
}

}  // namespace quorvel::service::sending
