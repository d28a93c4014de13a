#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/service_clock.hpp"
#include "mail/delivery.hpp"
#include "mail/mail_options.hpp"
#include "mime/message_parser.hpp"
#include "sieve/sieve_engine.hpp"
#include "store/database.hpp"
#include "store/mailbox_store.hpp"
#include "store/sqlite.hpp"

namespace quorvel::service::mail {

// Sends on a message that a mailbox's rules redirect to `address`; false when
// it was held back (a loop, the sending limits).
using Redirector =
    std::function<bool(store::Connection& db, const store::MailboxRecord& mailbox,
                       const std::string& raw, const mime::ParsedMessage& parsed,
                       const std::string& address, std::int64_t now)>;

// The one way new mail from outside the mailbox arrives (local delivery of a
// send, test deliveries without a folder, fetched mail). A blocked sender's
// mail goes to Junk without running any rule; otherwise the mailbox's Sieve
// script decides: a copy per folder it files into (the Inbox for the keep),
// \Seen and \Flagged as read and star, other keywords as labels (created when
// missing), redirects handed to the sending path, discard. A script that
// fails, takes too long or answers something unknown leaves the message in
// the Inbox, and the failure is logged. Seeded and imported mail is stored
// directly and never passes here.
class IncomingDelivery {
 public:
  IncomingDelivery(sieve::SieveEngine& engine, MailOptions options);

  void setRedirector(Redirector redirector) { redirector_ = std::move(redirector); }

  // The copies stored; none when the rules discarded the message. Runs the
  // rules inside the caller's transaction.
  std::vector<StoredMessage> deliver(store::Connection& db, const store::MailboxRecord& mailbox,
                                     const std::string& raw, const mime::ParsedMessage& parsed,
                                     std::int64_t now);

  // Same, with the rules run before the store is locked for writing, so that
  // deliveries to several mailboxes at once run their scripts side by side.
  std::vector<StoredMessage> deliver(store::Database& database, const store::MailboxRecord& mailbox,
                                     const std::string& raw, const mime::ParsedMessage& parsed,
                                     const ServiceClock& clock);

 private:
  struct Verdict {
    bool blocked = false;
    std::optional<sieve::DryRun> run;  // none: no script, or it gave no usable answer
  };
  Verdict judge(const std::optional<std::string>& script, const store::MailboxRecord& mailbox,
                const std::string& raw);
  std::vector<StoredMessage> carryOut(store::Connection& db, const store::MailboxRecord& mailbox,
                                      const std::string& raw, const mime::ParsedMessage& parsed,
                                      const Verdict& verdict, std::int64_t now);

  sieve::SieveEngine& engine_;
  MailOptions options_;
  Redirector redirector_;
};

}  // namespace quorvel::service::mail
