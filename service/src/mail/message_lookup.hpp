#pragma once

#include <string>

#include "store/message_store.hpp"

namespace quorvel::service::mail {

// The message a client identifier names in the mailbox; 404 "Message not found" otherwise.
store::MessageRow requireMessage(store::Connection& db, const std::string& mailboxId,
                                 const std::string& id);

}  // namespace quorvel::service::mail
