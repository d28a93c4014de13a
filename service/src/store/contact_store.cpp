#include "store/contact_store.hpp"

#include "common/text.hpp"

namespace quorvel::service::store {

namespace {

constexpr const char* kColumns =
    "id, mailbox_id, first_name, last_name, name, email, company, phone, created_at, updated_at";

ContactRecord readContact(const Statement& s) {
  return {s.textAt(0), s.textAt(1), s.textAt(2), s.textAt(3), s.textAt(4),
          s.textAt(5), s.textAt(6), s.textAt(7), s.int64At(8), s.int64At(9)};
}

}  // namespace

void insertContact(Connection& db, const ContactRecord& c) {
  db.prepare(
        "INSERT INTO contacts (id, mailbox_id, first_name, last_name, name, email, company, "
        "phone, created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?)")
      .bind(c.id, c.mailboxId, c.firstName, c.lastName, c.name, c.email, c.company, c.phone,
            c.createdAt, c.updatedAt)
      .run();
}

std::vector<ContactRecord> matchContacts(Connection& db, const std::string& mailboxId,
                                         const std::string& query, int limit) {
  const std::string escaped = text::escapeLike(query);
  const std::string contains = "%" + escaped + "%";
  const std::string prefix = escaped + "%";
  auto statement = db.prepare(
      std::string("SELECT ") + kColumns +
      " FROM contacts WHERE mailbox_id = ?1 AND email <> '' AND ("
      "email LIKE ?2 ESCAPE '\\' OR first_name LIKE ?2 ESCAPE '\\' OR "
      "last_name LIKE ?2 ESCAPE '\\' OR name LIKE ?2 ESCAPE '\\' OR "
      "trim(first_name || ' ' || last_name) LIKE ?2 ESCAPE '\\') "
      "ORDER BY (email LIKE ?3 ESCAPE '\\' OR first_name LIKE ?3 ESCAPE '\\' OR "
      "last_name LIKE ?3 ESCAPE '\\' OR name LIKE ?3 ESCAPE '\\') DESC, "
      "lower(coalesce(nullif(trim(first_name || ' ' || last_name), ''), name, email)), id "
      "LIMIT ?4");
  statement.bind(mailboxId, contains, prefix, static_cast<std::int64_t>(limit));
  std::vector<ContactRecord> out;
  while (statement.step()) out.push_back(readContact(statement));
  return out;
}

std::string contactDisplayName(const ContactRecord& contact) {
  std::string joined = text::trim(contact.firstName + " " + contact.lastName);
  return joined.empty() ? text::trim(contact.name) : joined;
}

}  // namespace quorvel::service::store
