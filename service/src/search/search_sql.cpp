#include "search/search_sql.hpp"

#include <cctype>

#include "common/text.hpp"

namespace quorvel::service::search {

namespace {

constexpr const char* kTextMatch =
    "m.id IN (SELECT rowid FROM message_text WHERE message_text MATCH ?)";

std::string contains(const std::string& value) {
  return "%" + text::escapeLike(value) + "%";
}

// Words of one field of the searchable text (word-prefix matching through the
// full-text index); a value without letters or digits is looked for as
// written with `fallback`, which takes `fallbackParams` copies of the pattern.
std::string fieldCondition(const char* column, const std::string& value,
                           std::vector<store::SqlValue>& params, const char* fallback,
                           int fallbackParams) {
  std::string expression = ftsExpression(value, true);
  if (!expression.empty()) {
    params.emplace_back(std::string(column) + " : " + expression);
    return kTextMatch;
  }
  for (int i = 0; i < fallbackParams; ++i) params.emplace_back(contains(value));
  return fallback;
}

std::string folderCondition(const mail::FolderTarget& target,
                            std::vector<store::SqlValue>& params) {
  switch (target.kind) {
    case mail::FolderTarget::Kind::Stored:
      params.emplace_back(target.folder);
      return "m.folder = ?";
    case mail::FolderTarget::Kind::Starred:
      return "(m.flagged = 1 AND m.folder NOT IN ('Trash', 'Junk'))";
    case mail::FolderTarget::Kind::Important:
      return "(m.folder NOT IN ('Trash', 'Junk') AND "
             "m.id IN (SELECT message_id FROM message_labels WHERE slug = 'important'))";
    case mail::FolderTarget::Kind::Everywhere:
      return "1";
    case mail::FolderTarget::Kind::Scheduled:
      return "0";
  }
  return "0";
}

std::string termCondition(const Term& term, const FolderResolver& resolve,
                          std::vector<store::SqlValue>& params) {
  switch (term.kind) {
    case TermKind::Text: {
      std::string expression = ftsExpression(term.text, !term.phrase);
      if (!expression.empty()) {
        params.emplace_back(expression);
        return kTextMatch;
      }
      // Only punctuation: look for it as written.
      for (int i = 0; i < 4; ++i) params.emplace_back(contains(term.text));
      return "(m.subject LIKE ? ESCAPE '\\' OR m.from_addr LIKE ? ESCAPE '\\' OR "
             "m.recipients_text LIKE ? ESCAPE '\\' OR m.preview LIKE ? ESCAPE '\\')";
    }
    case TermKind::From:
      return fieldCondition("sender", term.text, params,
                            "(m.from_addr LIKE ? ESCAPE '\\' OR m.from_name LIKE ? ESCAPE '\\')",
                            2);
    case TermKind::To:
      return fieldCondition(
          "recipients", term.text, params,
          "(m.recipients_text LIKE ? ESCAPE '\\' OR m.bcc_json LIKE ? ESCAPE '\\')", 2);
    case TermKind::Subject:
      return fieldCondition("subject", term.text, params, "m.subject LIKE ? ESCAPE '\\'", 1);
    case TermKind::Larger:
      params.emplace_back(term.number);
      return "m.size > ?";
    case TermKind::Smaller:
      params.emplace_back(term.number);
      return "m.size < ?";
    case TermKind::After:
      params.emplace_back(term.number);
      return "m.received_at >= ?";
    case TermKind::Before:
      params.emplace_back(term.number);
      return "m.received_at < ?";
    case TermKind::In:
      return folderCondition(resolve(term.text), params);
    case TermKind::HasAttachment:
      return "m.attachment_count > 0";
    case TermKind::Label:
      params.emplace_back(term.text);
      return "m.id IN (SELECT message_id FROM message_labels WHERE slug = ?)";
    case TermKind::IsUnread:
      return "m.seen = 0";
    case TermKind::IsRead:
      return "m.seen = 1";
    case TermKind::IsStarred:
      return "m.flagged = 1";
    case TermKind::IsUnstarred:
      return "m.flagged = 0";
    case TermKind::IsImportant:
      params.emplace_back(std::string("important"));
      return "m.id IN (SELECT message_id FROM message_labels WHERE slug = ?)";
    case TermKind::IsSnoozed:
      return "m.folder = 'snoozed'";
  }
  return "1";
}

}  // namespace

std::string ftsExpression(const std::string& words, bool prefix) {
  bool searchable = false;
  for (char c : words) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || byte >= 0x80) {
      searchable = true;
      break;
    }
  }
  if (!searchable) return {};
  std::string quoted = "\"";
  for (char c : words) {
    if (c == '"')
      quoted += "\"\"";
    else
      quoted.push_back(c);
  }
  quoted += "\"";
  if (prefix) quoted += "*";
  return quoted;
}

SqlFilter buildFilter(const Query& query, const mail::FolderTarget& scope,
                      const FolderResolver& resolve) {
  SqlFilter filter;
  std::vector<std::string> conditions;
  bool namesFolder = false;
  for (const auto& term : query.terms) {
    if (term.kind == TermKind::In && !term.negated) namesFolder = true;
  }
  if (!namesFolder) conditions.push_back(folderCondition(scope, filter.params));
  for (const auto& term : query.terms) {
    std::size_t firstParam = filter.params.size();
    std::string condition = termCondition(term, resolve, filter.params);
    if (!term.negated && !filter.requiredText && condition == kTextMatch) {
      filter.requiredText = std::get<std::string>(filter.params[firstParam]);
    }
    conditions.push_back(term.negated ? "NOT (" + condition + ")" : condition);
  }
  for (const auto& condition : conditions) {
    if (!filter.where.empty()) filter.where += " AND ";
    filter.where += condition;
  }
  if (filter.where.empty()) filter.where = "1";
  return filter;
}

}  // namespace quorvel::service::search
