#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "mail/mail_options.hpp"
#include "store/database.hpp"

namespace quorvel::service::search {

// Runs search texts against a mailbox: parse, translate to bound SQL, list.
class SearchService {
 public:
  SearchService(store::Database& db, mail::MailOptions options) : db_(db), options_(options) {}

  // {messages (summaries with `folder`), hasMore, total (when all are listed),
  // page, limit}, newest first.
  nlohmann::json search(const std::string& mailboxId, const std::string& text,
                        const std::string& folder, std::int64_t limit, std::int64_t page);

 private:
  store::Database& db_;
  mail::MailOptions options_;
};

}  // namespace quorvel::service::search
