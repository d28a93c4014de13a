#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "common/service_clock.hpp"
#include "mail/mail_options.hpp"
#include "mail/incoming_delivery.hpp"
#include "mail/mailbox_profile.hpp"
#include "mail/message_actions.hpp"
#include "mime/message_builder.hpp"
#include "sending/compose_request.hpp"
#include "store/database.hpp"
#include "store/mailbox_store.hpp"
#include "store/submission_store.hpp"

namespace quorvel::service::sending {

// Writing and sending: drafts, immediate sends held for the undo window,
// scheduled sends, cancellation, and the release of due submissions (filed in
// Sent and delivered to every recipient that is a mailbox of this service).
class SendService {
 public:
  SendService(store::Database& db, ServiceClock& clock, mail::MailOptions options,
              mail::MailboxProfile& profile, mail::MessageActions& actions,
              mail::IncomingDelivery& incoming);

  // `actorId` is the mailbox of the caller: a delegate sending on the owner's
  // behalf is named in the Sender header.
  // {submissionId, emailId, undoSeconds, holdForSeconds, sendAt, messageId}
  nlohmann::json send(const std::string& mailboxId, const nlohmann::json& body,
                      const std::string& actorId = {});
  // {submissionId, emailId, sendAt}
  nlohmann::json sendScheduled(const std::string& mailboxId, const nlohmann::json& body,
                               const std::string& actorId = {});
  // Stops a pending submission and keeps its message as a draft:
  // {submissionId, draftId, to, cc, bcc, subject, html, text}
  nlohmann::json cancel(const std::string& mailboxId, const std::string& submissionId);
  nlohmann::json listScheduled(const std::string& mailboxId);
  // {draftId}; replaces `oldDraftId` when it names a draft.
  nlohmann::json saveDraft(const std::string& mailboxId, const nlohmann::json& body,
                           const std::string& actorId = {});
  nlohmann::json quota(const std::string& mailboxId);

  // Holds an already built message for sending at `sendAt` (demo data).
  void scheduleRaw(store::Connection& db, const store::MailboxRecord& mailbox,
                   const std::string& raw, std::int64_t sendAt, std::int64_t now);

  // Sends a message the service built itself (read receipts, calendar
  // messages) at once, within the sending limits. A "receipt" is not filed in
  // Sent. Answers {submissionId, emailId, messageId}.
  nlohmann::json sendNow(const std::string& mailboxId, const std::string& raw,
                         const std::string& kind);

  // A read receipt for a message this mailbox holds (by Message-ID), sent at
  // once to the address that asked for it.
  nlohmann::json sendReadReceipt(const std::string& mailboxId, const std::string& originalMessageId,
                                 const std::string& requester, const std::string& originalSubject);

  // Sends a message that arrived in `mailbox` on to `address`, as its rules
  // ask, within the mailbox's sending limits. A message that already passed
  // this mailbox's rules on its way is not sent again (false), which ends
  // loops between mailboxes that send each other's mail on.
  bool redirect(store::Connection& db, const store::MailboxRecord& mailbox,
                const std::string& raw, const mime::ParsedMessage& parsed,
                const std::string& address, std::int64_t now);

  // Releases every submission whose time has come; returns how many.
  int releaseDue(std::int64_t now);

 private:
  struct Prepared {
    store::MailboxRecord mailbox;
    mime::OutgoingMessage message;
    std::string raw;
  };
  Prepared prepare(const std::string& mailboxId, const ComposeRequest& request, std::int64_t date,
                   bool draft, const std::string& actorId);
  store::SubmissionRecord submissionFor(const Prepared& prepared, const std::string& kind,
                                        std::int64_t sendAt, std::int64_t now) const;
  void release(store::Connection& db, const store::SubmissionRecord& submission, std::int64_t now);

  store::Database& db_;
  ServiceClock& clock_;
  mail::MailOptions options_;
  mail::MailboxProfile& profile_;
  mail::MessageActions& actions_;
  mail::IncomingDelivery& incoming_;
};

}  // namespace quorvel::service::sending
