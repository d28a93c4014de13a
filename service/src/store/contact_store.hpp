#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite.hpp"

namespace quorvel::service::store {

// One entry of a mailbox's address book.
struct ContactRecord {
  std::string id;
  std::string mailboxId;
  std::string firstName;
  std::string lastName;
  std::string name;  // full name; older records carry only this
  std::string email;
  std::string company;
  std::string phone;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

// Writing a contact also writes its search words and sort key, so finding and
// ordering never fold text at query time.
void insertContact(Connection& db, const ContactRecord& contact);
void updateContact(Connection& db, const ContactRecord& contact);
bool deleteContact(Connection& db, const std::string& id);
std::optional<ContactRecord> findContact(Connection& db, const std::string& id);

// The mailbox's contacts by display name, then address (case and accents
// folded). A non-empty `query` keeps those with a word of a name, the address
// or the company starting with it, taken literally; `limit` < 0 means all.
std::vector<ContactRecord> listContacts(Connection& db, const std::string& mailboxId,
                                        const std::string& query, int limit);

// As listContacts, but only contacts with an address; an empty query finds none.
std::vector<ContactRecord> matchContacts(Connection& db, const std::string& mailboxId,
                                         const std::string& query, int limit);

// Gives contacts written before search words existed their words and sort key.
void indexUnindexedContacts(Connection& db);

// First and last name joined, else the full name.
std::string contactDisplayName(const ContactRecord& contact);

}  // namespace quorvel::service::store
