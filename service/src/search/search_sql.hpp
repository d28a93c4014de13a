#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mail/folder_names.hpp"
#include "search/search_query.hpp"
#include "store/sqlite.hpp"

namespace quorvel::service::search {

// A WHERE condition over the messages alias `m`, with its values to bind in
// order. User text only ever travels in `params`.
struct SqlFilter {
  std::string where;
  std::vector<store::SqlValue> params;
  // The full-text expression every result must match, when there is one: a
  // rare one is a better starting point than the mailbox's date order.
  std::optional<std::string> requiredText;
};

using FolderResolver = std::function<mail::FolderTarget(const std::string&)>;

// Translates a parsed query. `scope` is the folder the request searches unless
// the query names one with "in:"; folder names of "in:" go through `resolve`.
SqlFilter buildFilter(const Query& query, const mail::FolderTarget& scope,
                      const FolderResolver& resolve);

// The FTS5 expression for one word or phrase, or "" when it holds no searchable
// characters (the caller then falls back to substring matching).
std::string ftsExpression(const std::string& words, bool prefix);

}  // namespace quorvel::service::search
