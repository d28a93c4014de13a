#include "search/search_service.hpp"

#include <algorithm>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "mail/folder_names.hpp"
#include "mail/message_json.hpp"
#include "search/search_query.hpp"
#include "search/search_sql.hpp"
#include "store/message_store.hpp"

namespace quorvel::service::search {

namespace {
constexpr std::int64_t kMaxLimit = 500;
// Below this many full-text matches, reading just those messages beats walking
// the whole mailbox newest first.
constexpr std::int64_t kFewMatches = 3000;
}  // namespace

nlohmann::json SearchService::search(const std::string& mailboxId, const std::string& text,
                                     const std::string& folder, std::int64_t limit,
                                     std::int64_t page) {
  if (limit < 1) throw badRequest("limit must be 1 or more");
  if (page < 1) throw badRequest("page must be 1 or more");
  limit = std::min(limit, kMaxLimit);
  auto parsed = parseQuery(text);
  if (auto* error = std::get_if<ParseError>(&parsed)) throw badRequest(error->message);
  const Query& query = std::get<Query>(parsed);
  nlohmann::json answer = {
      {"messages", nlohmann::json::array()}, {"total", 0}, {"page", page}, {"limit", limit}};
  if (query.terms.empty()) return answer;

  return db_.read([&](store::Connection& db) {
    auto resolve = [&](const std::string& name) {
      return mail::resolveFolder(db, mailboxId, name);
    };
    std::string scopeName = text::trim(folder).empty() ? "anywhere" : folder;
    SqlFilter filter = buildFilter(query, resolve(scopeName), resolve);
    // One row more than asked tells whether there are more, without counting them all.
    bool fromCandidates = filter.requiredText && store::countTextMatches(db, *filter.requiredText,
                                                                         kFewMatches) < kFewMatches;
    auto rows = store::queryMessages(db, mailboxId, filter.where, filter.params, limit + 1,
                                     (page - 1) * limit, fromCandidates);
    bool more = static_cast<std::int64_t>(rows.size()) > limit;
    if (more) rows.pop_back();
    for (const auto& row : rows) answer["messages"].push_back(mail::summaryJson(row, options_));
    answer["hasMore"] = more;
    if (more) {
      answer.erase("total");
    } else {
      answer["total"] = (page - 1) * limit + static_cast<std::int64_t>(rows.size());
    }
    return answer;
  });
}

}  // namespace quorvel::service::search
