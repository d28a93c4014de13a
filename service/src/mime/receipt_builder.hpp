#pragma once

#include <cstdint>
#include <string>

#include "mime/mail_address.hpp"

namespace quorvel::service::mime {

struct ReadReceipt {
  MailAddress from;               // the reader's mailbox
  std::string to;                 // the address that asked for the receipt
  std::string originalMessageId;  // without angle brackets
  std::string originalSubject;
  std::string messageId;  // of the receipt, without angle brackets
  std::int64_t date = 0;
};

// A message disposition notification (RFC 8098): multipart/report with a
// human-readable part and a message/disposition-notification part saying the
// message was displayed after the user chose to send the receipt.
std::string buildReadReceipt(const ReadReceipt& receipt);

}  // namespace quorvel::service::mime
