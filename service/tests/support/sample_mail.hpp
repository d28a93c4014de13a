#pragma once

#include <string>

namespace quorvel::service::testing {

struct SampleMail {
  std::string from = "Ann Example <ann@example.org>";
  std::string to = "demo@quorvel.test";
  std::string cc;
  std::string subject = "Hello";
  std::string body = "Plain body text.";
  std::string messageId = "sample-1@example.org";
  std::string inReplyTo;
  std::string references;
  std::string date = "Tue, 02 Apr 2024 10:00:00 +0000";
  std::string extraHeaders;

  // A small RFC 5322 text message with these headers.
  std::string raw() const {
    std::string out = "From: " + from + "\r\nTo: " + to + "\r\n";
    if (!cc.empty()) out += "Cc: " + cc + "\r\n";
    out += "Subject: " + subject + "\r\nDate: " + date + "\r\nMessage-ID: <" + messageId + ">\r\n";
    if (!inReplyTo.empty()) out += "In-Reply-To: <" + inReplyTo + ">\r\n";
    if (!references.empty()) out += "References: " + references + "\r\n";
    out += extraHeaders;
    out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
    return out;
  }
};

}  // namespace quorvel::service::testing
