#include "search/search_query.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/text.hpp"
#include "common/time_format.hpp"

namespace quorvel::service::search {

namespace {

bool isBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads a double-quoted value starting at text[pos] == '"'; an unclosed quote runs to the end.
std::string readQuoted(std::string_view text, std::size_t& pos) {
  std::string value;
  ++pos;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '\\' && pos < text.size()) {
      value.push_back(text[pos++]);
      continue;
    }
    if (c == '"') break;
    value.push_back(c);
  }
  return value;
}

std::string readBare(std::string_view text, std::size_t& pos) {
  std::size_t start = pos;
  while (pos < text.size() && !isBlank(text[pos])) ++pos;
  return std::string(text.substr(start, pos - start));
}

std::optional<std::int64_t> parseSize(const std::string& value) {
  std::string lower = text::toLower(value);
  std::size_t digits = 0;
  while (digits < lower.size() &&
         (std::isdigit(static_cast<unsigned char>(lower[digits])) || lower[digits] == '.')) {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  char* end = nullptr;
  std::string numberText = lower.substr(0, digits);
  double number = std::strtod(numberText.c_str(), &end);
  if (end != numberText.c_str() + numberText.size() || !std::isfinite(number)) return std::nullopt;
  std::string unit = lower.substr(digits);
  double factor = 1;
  if (unit.empty() || unit == "b")
    factor = 1;
  else if (unit == "k" || unit == "kb")
    factor = 1024;
  else if (unit == "m" || unit == "mb")
    factor = 1024.0 * 1024;
  else if (unit == "g" || unit == "gb")
    factor = 1024.0 * 1024 * 1024;
  else
    return std::nullopt;
  double bytes = number * factor;
  if (bytes > 9e15) return std::nullopt;
  return static_cast<std::int64_t>(bytes);
}

enum class Operator { None, From, To, Subject, Larger, Smaller, After, Before, In, Has, Label, Is };

Operator operatorNamed(const std::string& name) {
  std::string key = text::toLower(name);
  if (key == "from") return Operator::From;
  if (key == "to") return Operator::To;
  if (key == "subject") return Operator::Subject;
  if (key == "larger") return Operator::Larger;
  if (key == "smaller") return Operator::Smaller;
  if (key == "after") return Operator::After;
  if (key == "before") return Operator::Before;
  if (key == "in") return Operator::In;
  if (key == "has") return Operator::Has;
  if (key == "label") return Operator::Label;
  if (key == "is") return Operator::Is;
  return Operator::None;
}

// Builds the term of an operator; an error message when its value makes no sense.
std::variant<Term, ParseError> operatorTerm(Operator op, const std::string& name,
                                            const std::string& value) {
  Term term;
  term.text = value;
  auto invalid = [&](const std::string& hint) {
    return ParseError{"Invalid search term " + name + ":" + value + hint};
  };
  switch (op) {
    case Operator::From:
      term.kind = TermKind::From;
      return term;
    case Operator::To:
      term.kind = TermKind::To;
      return term;
    case Operator::Subject:
      term.kind = TermKind::Subject;
      return term;
    case Operator::Larger:
    case Operator::Smaller: {
      auto size = parseSize(value);
      if (!size) return invalid(" (use a size such as 5M or 500K)");
      term.kind = op == Operator::Larger ? TermKind::Larger : TermKind::Smaller;
      term.number = *size;
      return term;
    }
    case Operator::After:
    case Operator::Before: {
      auto date = timefmt::parseCalendarDate(value);
      if (!date) return invalid(" (use a date as YYYY/MM/DD)");
      term.kind = op == Operator::After ? TermKind::After : TermKind::Before;
      term.number = *date;
      return term;
    }
    case Operator::In:
      term.kind = TermKind::In;
      return term;
    case Operator::Has: {
      std::string key = text::toLower(value);
      if (key != "attachment" && key != "attachments") return invalid("");
      term.kind = TermKind::HasAttachment;
      return term;
    }
    case Operator::Label:
      term.kind = TermKind::Label;
      term.text = text::toLower(value);
      return term;
    case Operator::Is: {
      std::string key = text::toLower(value);
      if (key == "unread")
        term.kind = TermKind::IsUnread;
      else if (key == "read")
        term.kind = TermKind::IsRead;
      else if (key == "starred")
        term.kind = TermKind::IsStarred;
      else if (key == "unstarred")
        term.kind = TermKind::IsUnstarred;
      else if (key == "important")
        term.kind = TermKind::IsImportant;
      else if (key == "snoozed")
        term.kind = TermKind::IsSnoozed;
      else
        return invalid("");
      return term;
    }
    case Operator::None:
      break;
  }
  return invalid("");
}

}  // namespace

std::variant<Query, ParseError> parseQuery(std::string_view text) {
  Query query;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (isBlank(text[pos])) {
      ++pos;
      continue;
    }
    bool negated = false;
    if (text[pos] == '-' && pos + 1 < text.size() && !isBlank(text[pos + 1])) {
      negated = true;
      ++pos;
    }
    if (text[pos] == '"') {
      Term term;
      term.kind = TermKind::Text;
      term.phrase = true;
      term.negated = negated;
      term.text = readQuoted(text, pos);
      if (!text::trim(term.text).empty()) query.terms.push_back(std::move(term));
      continue;
    }
    std::size_t nameEnd = pos;
    while (nameEnd < text.size() &&
           (std::isalpha(static_cast<unsigned char>(text[nameEnd])) || text[nameEnd] == '_')) {
      ++nameEnd;
    }
    Operator op = Operator::None;
    if (nameEnd > pos && nameEnd < text.size() && text[nameEnd] == ':') {
      op = operatorNamed(std::string(text.substr(pos, nameEnd - pos)));
    }
    if (op != Operator::None && nameEnd + 1 < text.size() && !isBlank(text[nameEnd + 1])) {
      std::string name(text.substr(pos, nameEnd - pos));
      pos = nameEnd + 1;
      std::string value = text[pos] == '"' ? readQuoted(text, pos) : readBare(text, pos);
      if (text::trim(value).empty()) continue;
      auto made = operatorTerm(op, name, value);
      if (auto* error = std::get_if<ParseError>(&made)) return *error;
      Term term = std::get<Term>(std::move(made));
      term.negated = negated;
      query.terms.push_back(std::move(term));
      continue;
    }
    Term term;
    term.kind = TermKind::Text;
    term.negated = negated;
    term.text = readBare(text, pos);
    query.terms.push_back(std::move(term));
  }
  return query;
}

}  // namespace quorvel::service::search
