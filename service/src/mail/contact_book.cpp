#include "mail/contact_book.hpp"

#include "common/api_error.hpp"
#include "common/json_fields.hpp"
#include "common/random_id.hpp"
#include "common/text.hpp"
#include "common/text_fold.hpp"
#include "mime/mail_address.hpp"

namespace quorvel::service::mail {

namespace {

constexpr std::size_t kMaxFieldCharacters = 256;

struct FieldSlot {
  const char* key;
  std::string store::ContactRecord::*member;
};

constexpr FieldSlot kFields[] = {
    {"firstName", &store::ContactRecord::firstName}, {"lastName", &store::ContactRecord::lastName},
    {"name", &store::ContactRecord::name},           {"email", &store::ContactRecord::email},
    {"company", &store::ContactRecord::company},     {"phone", &store::ContactRecord::phone},
};

// Copies the fields the body carries, trimmed, into `contact`. True when it
// carried a first or last name.
bool applyFields(const nlohmann::json& body, store::ContactRecord& contact, bool& nameGiven) {
  if (!body.is_object()) throw badRequest("The request body must be a JSON object");
  bool nameParts = false;
  nameGiven = false;
  for (const auto& slot : kFields) {
    auto value = fields::optString(body, slot.key);
    if (!value) continue;
    std::string trimmed = text::trim(*value);
    if (text::characterCount(trimmed) > kMaxFieldCharacters) {
      throw badRequest(std::string("Field ") + slot.key + " must be at most 256 characters");
    }
    contact.*slot.member = std::move(trimmed);
    const std::string key = slot.key;
    nameParts = nameParts || key == "firstName" || key == "lastName";
    nameGiven = nameGiven || key == "name";
  }
  return nameParts;
}

void checkContact(const store::ContactRecord& contact) {
  if (!contact.email.empty() && !mime::isValidEmail(contact.email)) {
    throw badRequest("Field email is not a valid email address: " + contact.email);
  }
  if (contact.firstName.empty() && contact.lastName.empty() && contact.name.empty() &&
      contact.email.empty()) {
    throw badRequest("A contact needs a name (firstName, lastName or name) or an email");
  }
}

// Keeps the full name in step with the name parts it was built from.
void rewriteFullName(store::ContactRecord& contact) {
  contact.name = text::trim(contact.firstName + " " + contact.lastName);
}

}  // namespace

nlohmann::json contactJson(store::ContactRecord contact) {
  nlohmann::json out = nlohmann::json::object();
  out["_id"] = std::move(contact.id);
  out["firstName"] = std::move(contact.firstName);
  out["lastName"] = std::move(contact.lastName);
  out["name"] = std::move(contact.name);
  out["email"] = std::move(contact.email);
  out["company"] = std::move(contact.company);
  out["phone"] = std::move(contact.phone);
  return out;
}

nlohmann::json ContactBook::list(const std::string& mailboxId, const std::string& query, int limit) {
  auto found = db_.read(
      [&](store::Connection& db) { return store::listContacts(db, mailboxId, query, limit); });
  // Moved, not copied: a large address book is tens of thousands of records.
  auto contacts = nlohmann::json::array();
  contacts.get_ref<nlohmann::json::array_t&>().reserve(found.size());
  for (auto& contact : found) contacts.push_back(contactJson(std::move(contact)));
  nlohmann::json answer = nlohmann::json::object();
  answer["contacts"] = std::move(contacts);
  return answer;
}

nlohmann::json ContactBook::create(const std::string& mailboxId, const nlohmann::json& body) {
  store::ContactRecord contact;
  bool nameGiven = false;
  if (applyFields(body, contact, nameGiven) && !nameGiven) rewriteFullName(contact);
  checkContact(contact);
  contact.id = newId("ct");
  contact.mailboxId = mailboxId;
  contact.createdAt = contact.updatedAt = clock_.nowSeconds();
  db_.write([&](store::Connection& db) { store::insertContact(db, contact); });
  return contactJson(contact);
}

nlohmann::json ContactBook::update(const std::string& ownerId, const std::string& contactId,
                                   const nlohmann::json& body) {
  return db_.write([&](store::Connection& db) {
    auto contact = store::findContact(db, contactId);
    if (!contact || contact->mailboxId != ownerId) throw notFound("Contact not found");
    bool nameGiven = false;
    if (applyFields(body, *contact, nameGiven) && !nameGiven) rewriteFullName(*contact);
    checkContact(*contact);
    contact->updatedAt = clock_.nowSeconds();
    store::updateContact(db, *contact);
    return contactJson(*contact);
  });
}

void ContactBook::remove(const std::string& ownerId, const std::string& contactId) {
  db_.write([&](store::Connection& db) {
    auto contact = store::findContact(db, contactId);
    if (!contact || contact->mailboxId != ownerId) throw notFound("Contact not found");
    store::deleteContact(db, contact->id);
  });
}

}  // namespace quorvel::service::mail
