#include "mail/message_lookup.hpp"

#include "common/api_error.hpp"
#include "mail/message_json.hpp"

namespace quorvel::service::mail {

store::MessageRow requireMessage(store::Connection& db, const std::string& mailboxId,
                                 const std::string& id) {
  if (!id.empty()) {
    if (auto row = store::findMessage(db, mailboxId, baseUid(id))) return *row;
  }
  throw notFound("Message not found");
}

}  // namespace quorvel::service::mail
