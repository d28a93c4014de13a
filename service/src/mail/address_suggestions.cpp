#include "mail/address_suggestions.hpp"

#include <set>

#include "common/text.hpp"
#include "store/contact_store.hpp"
#include "store/correspondents.hpp"

namespace quorvel::service::mail {

nlohmann::json suggestAddresses(store::Connection& db, const std::string& mailboxId,
                                const std::string& query, int limit) {
  auto found = nlohmann::json::array();
  const std::string needle = text::trim(query);
  if (needle.empty() || limit <= 0) return found;

  std::set<std::string> listed;
  for (const auto& contact : store::matchContacts(db, mailboxId, needle, limit)) {
    if (!listed.insert(text::toLower(contact.email)).second) continue;
    found.push_back({{"_id", contact.id},
                     {"email", contact.email},
                     {"name", store::contactDisplayName(contact)},
                     {"source", "contact"}});
  }
  if (static_cast<int>(found.size()) >= limit) return found;

  // Enough rows to fill up after leaving out addresses the contacts gave.
  const int wanted = limit + static_cast<int>(listed.size());
  for (const auto& seen : store::matchCorrespondents(db, mailboxId, needle, wanted)) {
    if (static_cast<int>(found.size()) >= limit) break;
    if (!listed.insert(seen.email).second) continue;
    found.push_back({{"email", seen.email}, {"name", seen.name}, {"source", "recent"}});
  }
  return found;
}

}  // namespace quorvel::service::mail
