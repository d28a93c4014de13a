#include "app/service_context.hpp"

#include "auth/secret_key_file.hpp"
#include "store/blob_store.hpp"
#include "store/change_log.hpp"
#include "store/contact_store.hpp"

namespace quorvel::service::app {

namespace {

constexpr std::int64_t kCleanupIntervalSeconds = 3600;
constexpr std::int64_t kUploadLifetimeSeconds = 24 * 3600;
constexpr std::int64_t kKeptChangesPerMailbox = 20000;

}  // namespace

ServiceContext::ServiceContext(const std::filesystem::path& dataDir, mail::MailOptions mailOptions,
                               auth::HashCost passwordCost)
    : options(mailOptions),
      db((dataDir / "mail.db").string()),
      remoteAccountKey(auth::loadOrCreateSecretKey(dataDir / "remote-accounts.key")),
      signer(auth::loadOrCreateSecretKey(dataDir / "token-signing.key")),
      accounts(db, clock, signer, throttle, passwordCost),
      profile(db),
      folders(db, clock, options),
      actions(db, clock, options),
      reader(db, actions, options),
      search(db, options),
      rules(db, clock, sieveEngine),
      incoming(sieveEngine, options),
      sending(db, clock, options, profile, actions, incoming),
      calendars(db, clock, sending),
      contacts(db, clock) {
  db.write([](store::Connection& connection) { store::indexUnindexedContacts(connection); });
  incoming.setRedirector([this](store::Connection& connection, const store::MailboxRecord& mailbox,
                                const std::string& raw, const mime::ParsedMessage& parsed,
                                const std::string& address, std::int64_t now) {
    return sending.redirect(connection, mailbox, raw, parsed, address, now);
  });
}

void ServiceContext::runDueWork(std::int64_t now) {
  sending.releaseDue(now);
  actions.wakeSnoozed(now);
  if (now - lastCleanup_ >= kCleanupIntervalSeconds) {
    lastCleanup_ = now;
    actions.purgeTrash(now);
    db.write([&](store::Connection& connection) {
      store::deleteBlobsBefore(connection, now - kUploadLifetimeSeconds);
      store::pruneChanges(connection, kKeptChangesPerMailbox);
    });
  }
}

}  // namespace quorvel::service::app
