#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "mail/mail_options.hpp"
#include "mime/message_parser.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::mail {

// The identifier clients use for a message. Stable by default; with
// renameOnFlagChange it carries the flags (":2,FS") and changes with them.
std::string wireId(const store::MessageRow& row, const MailOptions& options);
std::string wireId(const std::string& uid, const store::MessageFlags& flags,
                   const MailOptions& options);

// The stored key of a message from any identifier a client holds (old
// flag-suffixed identifiers still find their message).
std::string baseUid(const std::string& wireIdentifier);

// Message summary as message lists receive it.
nlohmann::json summaryJson(const store::MessageRow& row, const MailOptions& options);

// Message detail: the summary plus bodies, recipients, attachments and headers.
nlohmann::json detailJson(const store::MessageRow& row, const mime::ParsedMessage& parsed,
                          const MailOptions& options);

// Identifier of a part of a stored message, for attachment downloads.
std::string partBlobId(const std::string& uid, int partIndex);
// Splits a part identifier; false when the identifier names no message part.
bool parsePartBlobId(const std::string& blobId, std::string& uid, int& partIndex);

}  // namespace quorvel::service::mail
