#include "mail/sender_blocks.hpp"

#include "common/text.hpp"
#include "mail/folder_names.hpp"
#include "mime/mail_address.hpp"
#include "store/block_store.hpp"

namespace quorvel::service::mail {

bool isBlockedSender(store::Connection& db, const std::string& mailboxId,
                     const std::string& fromAddress) {
  std::string address = text::toLower(text::trim(fromAddress));
  if (address.empty()) return false;
  if (store::blockExists(db, mailboxId, "email", address)) return true;
  std::string domain = mime::emailDomain(address);
  while (!domain.empty()) {
    if (store::blockExists(db, mailboxId, "domain", domain)) return true;
    auto dot = domain.find('.');
    if (dot == std::string::npos) break;
    domain = domain.substr(dot + 1);
  }
  return false;
}

std::string deliveryFolder(store::Connection& db, const std::string& mailboxId,
                           const std::string& fromAddress, const std::string& folder) {
  return isBlockedSender(db, mailboxId, fromAddress) ? std::string(kJunk) : folder;
}

}  // namespace quorvel::service::mail
