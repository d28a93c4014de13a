#include "store/contact_store.hpp"

#include <set>

#include "common/text.hpp"
#include "common/text_fold.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, first_name, last_name, name, email, company, phone, created_at, updated_at";

// Sorts after every character a folded word can continue with.
constexpr const char* kAfterEveryTail = "\xF4\x8F\xBF\xBF";

// From this many matching words on, a prefix counts as common (see selectContacts).
constexpr std::int64_t kCommonPrefixWords = 2000;

ContactRecord readContact(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.textAt(3), s.textAt(4),
          s.textAt(5), s.textAt(6), s.textAt(7), s.int64At(8), s.int64At(9)};
}

std::string sortKey(const ContactRecord& contact) {
  std::string shown = contactDisplayName(contact);
  if (shown.empty()) shown = contact.email;
  // The separator sorts below every printable character, so "Ann" comes before "Ann B".
  return text::foldText(shown) + '\x01' + text::foldText(contact.email);
}

void writeSearchIndex(Connection& db, const ContactRecord& contact) {
  db.prepare("DELETE FROM contact_words WHERE contact_id = ?").bind(contact.id).run();
  const std::string key = sortKey(contact);
  std::set<std::string> tails;
  const std::string fullName = text::trim(contact.firstName + " " + contact.lastName);
  for (const std::string* field : {&contact.firstName, &contact.lastName, &fullName, &contact.name,
                                   &contact.email, &contact.company}) {
    for (auto& tail : text::wordTails(text::foldText(*field))) tails.insert(std::move(tail));
  }
  // Each word carries the contact's sort key, so a search reads matches in
  // order from the index alone and fetches only the contacts it returns.
  for (const auto& tail : tails) {
    db.prepare(
          "INSERT INTO contact_words (contact_id, mailbox_id, word, sort_key, has_address) "
          "VALUES (?,?,?,?,?)")
        .bind(contact.id, contact.mailboxId, tail, key, !contact.email.empty())
        .run();
  }
  db.prepare("UPDATE contacts SET sort_key = ? WHERE id = ?").bind(key, contact.id).run();
}

std::vector<ContactRecord> readAll(Statement& statement) {
  std::vector<ContactRecord> out;
  while (statement.step()) out.push_back(readContact(statement));
  return out;
}

// Whether at least `count` search words of the mailbox start with `needle`.
bool commonPrefix(Connection& db, const std::string& mailboxId, const std::string& needle,
                  std::int64_t count) {
  auto statement = db.prepare(
      "SELECT count(*) FROM (SELECT 1 FROM contact_words WHERE mailbox_id = ? AND word >= ? "
      "AND word < ? LIMIT ?)");
  statement.bind(mailboxId, needle, needle + kAfterEveryTail, count);
  return statement.step() && statement.int64At(0) >= count;
}

std::vector<ContactRecord> selectContacts(Connection& db, const std::string& mailboxId,
                                          const std::string& query, int limit, bool withAddress) {
  const std::string needle = text::foldText(text::trim(query));
  const std::string addressFilter = withAddress ? " AND email <> ''" : "";
  const std::int64_t rows = limit < 0 ? -1 : limit;
  if (needle.empty()) {
    auto all = db.prepare(std::string("SELECT ") + kColumns + " FROM contacts WHERE mailbox_id = ?" +
                          addressFilter + " ORDER BY sort_key, id LIMIT ?");
    all.bind(mailboxId, rows);
    return readAll(all);
  }
  // A word starts with the needle exactly when it lies in [needle, needle + highest).
  const std::string upper = needle + kAfterEveryTail;

  // A common prefix ("m", "example") matches contacts all along the order, so
  // walking the order and stopping at the `limit`th match reads few rows,
  // where sorting the matches would handle thousands.
  if (limit >= 0 && commonPrefix(db, mailboxId, needle, kCommonPrefixWords)) {
    auto walk = db.prepare(std::string("SELECT ") + kColumns +
                           " FROM contacts AS c WHERE mailbox_id = ?1" + addressFilter +
                           " AND EXISTS (SELECT 1 FROM contact_words w WHERE w.contact_id = c.id"
                           " AND w.word >= ?2 AND w.word < ?3) ORDER BY sort_key, id LIMIT ?4");
    walk.bind(mailboxId, needle, upper, rows);
    return readAll(walk);
  }

  // Each word carries its contact's sort key: the matches are ordered from the
  // index alone, and only the contacts returned are read.
  auto found = db.prepare(
      std::string("SELECT ") + kColumns +
      " FROM contacts WHERE id IN (SELECT contact_id FROM (SELECT DISTINCT sort_key, contact_id"
      " FROM contact_words WHERE mailbox_id = ?1 AND word >= ?2 AND word < ?3" +
      (withAddress ? " AND has_address = 1" : "") +
      " ORDER BY sort_key, contact_id LIMIT ?4)) ORDER BY sort_key, id");
  found.bind(mailboxId, needle, upper, rows);
  return readAll(found);
}

}  // namespace

void insertContact(Connection& db, const ContactRecord& c) {
  db.prepare(
        "INSERT INTO contacts (id, mailbox_id, first_name, last_name, name, email, company, "
        "phone, created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?)")
      .bind(c.id, c.mailboxId, c.firstName, c.lastName, c.name, c.email, c.company, c.phone,
            c.createdAt, c.updatedAt)
      .run();
  writeSearchIndex(db, c);
}

void updateContact(Connection& db, const ContactRecord& c) {
  db.prepare(
        "UPDATE contacts SET first_name = ?, last_name = ?, name = ?, email = ?, company = ?, "
        "phone = ?, updated_at = ? WHERE id = ?")
      .bind(c.firstName, c.lastName, c.name, c.email, c.company, c.phone, c.updatedAt, c.id)
      .run();
  writeSearchIndex(db, c);
}

bool deleteContact(Connection& db, const std::string& id) {
  db.prepare("DELETE FROM contact_words WHERE contact_id = ?").bind(id).run();
  db.prepare("DELETE FROM contacts WHERE id = ?").bind(id).run();
  return db.changes() > 0;
}

std::optional<ContactRecord> findContact(Connection& db, const std::string& id) {
  auto statement = db.prepare(std::string("SELECT ") + kColumns + " FROM contacts WHERE id = ?");
  statement.bind(id);
  if (!statement.step()) return std::nullopt;
  return readContact(statement);
}

std::vector<ContactRecord> listContacts(Connection& db, const std::string& mailboxId,
                                        const std::string& query, int limit) {
  return selectContacts(db, mailboxId, query, limit, false);
}

std::vector<ContactRecord> matchContacts(Connection& db, const std::string& mailboxId,
                                         const std::string& query, int limit) {
  if (text::trim(query).empty()) return {};
  return selectContacts(db, mailboxId, query, limit, true);
}

void indexUnindexedContacts(Connection& db) {
  std::vector<ContactRecord> stale;
  {
    auto statement =
        db.prepare(std::string("SELECT ") + kColumns + " FROM contacts WHERE sort_key IS NULL");
    while (statement.step()) stale.push_back(readContact(statement));
  }
  for (const auto& contact : stale) writeSearchIndex(db, contact);
}

std::string contactDisplayName(const ContactRecord& contact) {
  std::string joined = text::trim(contact.firstName + " " + contact.lastName);
  return joined.empty() ? text::trim(contact.name) : joined;
}

}  // namespace quorvel::service::store
