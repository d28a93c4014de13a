#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "common/service_clock.hpp"
#include "store/contact_store.hpp"
#include "store/database.hpp"

namespace quorvel::service::mail {

// A mailbox's address book. Every field is trimmed and at most 256 characters;
// a contact needs a name (first, last or full) or a valid address. Bad input
// is refused with a 400 naming the field, and nothing is written.
class ContactBook {
 public:
  ContactBook(store::Database& db, ServiceClock& clock) : db_(db), clock_(clock) {}

  // {contacts}: by display name, then address; see store::listContacts for `query`.
  nlohmann::json list(const std::string& mailboxId, const std::string& query, int limit);
  // The stored contact. Given first or last names also become its full name.
  nlohmann::json create(const std::string& mailboxId, const nlohmann::json& body);
  // Replaces the fields the body carries (an empty text clears one). Setting a
  // first or last name rewrites the full name, so an old one stops matching.
  // A contact of another mailbox than `ownerId` is not found (404).
  nlohmann::json update(const std::string& ownerId, const std::string& contactId,
                        const nlohmann::json& body);
  void remove(const std::string& ownerId, const std::string& contactId);

 private:
  store::Database& db_;
  ServiceClock& clock_;
};

nlohmann::json contactJson(store::ContactRecord contact);

}  // namespace quorvel::service::mail
