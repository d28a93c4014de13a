#pragma once

#include <cstdint>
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
  std::string name;  // full name of older records
  std::string email;
  std::string company;
  std::string phone;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
};

void insertContact(Connection& db, const ContactRecord& contact);

// Contacts whose address or any name part holds `query` (case-insensitive, taken
// literally), those starting with it first, then by display name; at most `limit`.
std::vector<ContactRecord> matchContacts(Connection& db, const std::string& mailboxId,
                                         const std::string& query, int limit);

// First and last name joined, else the full name.
std::string contactDisplayName(const ContactRecord& contact);

}  // namespace quorvel::service::store
