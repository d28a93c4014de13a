#include "store/mailbox_store.hpp"

#include "common/random_id.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, address, display_name, domain, domain_id, password_hash, signature, signature_mode, "
    "plan_name, quota_bytes, emails_per_day, settings_json, tokens_valid_after, created_at";

MailboxRecord readMailbox(const Statement& row) {
  MailboxRecord mailbox;
  mailbox.id = row.textAt(0);
  mailbox.address = row.textAt(1);
  mailbox.displayName = row.textAt(2);
  mailbox.domain = row.textAt(3);
  mailbox.domainId = row.textAt(4);
  mailbox.passwordHash = row.textAt(5);
  mailbox.signature = row.textAt(6);
  mailbox.signatureMode = row.textAt(7);
  mailbox.planName = row.textAt(8);
  mailbox.quotaBytes = row.int64At(9);
  mailbox.emailsPerDay = row.optInt64At(10);
  mailbox.settingsJson = row.textAt(11);
  mailbox.tokensValidAfter = row.int64At(12);
  mailbox.createdAt = row.int64At(13);
  return mailbox;
}

std::optional<MailboxRecord> findOne(Connection& db, const std::string& sql,
                                     const std::string& key) {
  auto statement = db.prepare(sql);
  statement.bind(key);
  if (!statement.step()) return std::nullopt;
  return readMailbox(statement);
}

}  // namespace

std::optional<MailboxRecord> findMailboxById(Connection& db, const std::string& id) {
  return findOne(db, std::string("SELECT ") + kColumns + " FROM mailboxes WHERE id = ?", id);
}

std::optional<MailboxRecord> findMailboxByAddress(Connection& db, const std::string& address) {
  return findOne(db, std::string("SELECT ") + kColumns + " FROM mailboxes WHERE address = ?",
                 address);
}

std::vector<MailboxRecord> listMailboxes(Connection& db) {
  auto statement =
      db.prepare(std::string("SELECT ") + kColumns + " FROM mailboxes ORDER BY created_at, id");
  std::vector<MailboxRecord> out;
  while (statement.step()) out.push_back(readMailbox(statement));
  return out;
}

void insertMailbox(Connection& db, const MailboxRecord& m) {
  db.prepare(
        "INSERT INTO mailboxes (id, address, display_name, domain, domain_id, password_hash, "
        "signature, signature_mode, plan_name, quota_bytes, emails_per_day, settings_json, "
        "tokens_valid_after, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
      .bind(m.id, m.address, m.displayName, m.domain, m.domainId, m.passwordHash, m.signature,
            m.signatureMode, m.planName, m.quotaBytes, m.emailsPerDay, m.settingsJson,
            m.tokensValidAfter, m.createdAt)
      .run();
}

void updateMailboxProfile(Connection& db, const std::string& id, const std::string& displayName,
                          const std::string& signature, const std::string& signatureMode) {
  db.prepare(
        "UPDATE mailboxes SET display_name = ?, signature = ?, signature_mode = ? WHERE id = ?")
      .bind(displayName, signature, signatureMode, id)
      .run();
}

void updateMailboxSettings(Connection& db, const std::string& id, const std::string& settingsJson) {
  db.prepare("UPDATE mailboxes SET settings_json = ? WHERE id = ?").bind(settingsJson, id).run();
}

void updateMailboxPassword(Connection& db, const std::string& id, const std::string& passwordHash,
                           std::int64_t tokensValidAfter) {
  db.prepare("UPDATE mailboxes SET password_hash = ?, tokens_valid_after = ? WHERE id = ?")
      .bind(passwordHash, tokensValidAfter, id)
      .run();
}

void updateMailboxLimits(Connection& db, const std::string& id, std::int64_t quotaBytes,
                         std::optional<std::int64_t> emailsPerDay) {
  db.prepare("UPDATE mailboxes SET quota_bytes = ?, emails_per_day = ? WHERE id = ?")
      .bind(quotaBytes, emailsPerDay, id)
      .run();
}

std::string domainIdFor(Connection& db, const std::string& domain) {
  auto statement =
      db.prepare("SELECT domain_id FROM mailboxes WHERE domain = ? COLLATE NOCASE LIMIT 1");
  statement.bind(domain);
  if (statement.step()) return statement.textAt(0);
  return newId("dom");
}

}  // namespace quorvel::service::store
