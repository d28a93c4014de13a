#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel::service::search {

enum class TermKind {
  Text,     // a word (matched as a prefix) or a "quoted phrase"
  From,     // sender address or name contains
  To,       // a recipient (To, Cc, Bcc) contains
  Subject,  // subject contains
  Larger,   // size in bytes, greater than
  Smaller,  // size in bytes, less than
  After,    // received on or after 00:00 UTC of the date
  Before,   // received before 00:00 UTC of the date
  In,       // folder (name, slug or virtual folder)
  HasAttachment,
  Label,
  IsUnread,
  IsRead,
  IsStarred,
  IsUnstarred,
  IsImportant,
  IsSnoozed,
};

struct Term {
  TermKind kind = TermKind::Text;
  bool negated = false;
  bool phrase = false;      // Text only: written in double quotes (no prefix matching)
  std::string text;         // words, operator values (unquoted, unescaped)
  std::int64_t number = 0;  // sizes in bytes, dates in unix seconds
};

struct Query {
  std::vector<Term> terms;
};

struct ParseError {
  std::string message;
};

// Parses a search text into terms. Blank-separated terms are all required; a
// leading "-" negates a term; operator values may be double-quoted with \" and
// \\ escapes. Unknown operators are ordinary words.
std::variant<Query, ParseError> parseQuery(std::string_view text);

}  // namespace quorvel::service::search
