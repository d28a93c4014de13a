#include "sieve/sieve_script.hpp"

#include "common/text.hpp"

namespace quorvel::service::sieve {

namespace {

std::string headersOf(const std::string& field) {
  if (field == "from") return "[\"from\"]";
  if (field == "to") return "[\"to\", \"cc\"]";
  return "[\"subject\"]";
}

std::string testFor(const RuleCondition& condition) {
  if (condition.field == "has_attachment") {
    return "header :mime :anychild :contains \"Content-Disposition\" \"attachment\"";
  }
  if (condition.field == "body") {
    std::string test = "body :text :contains " + sieveString(condition.value);
    return condition.op == "not_contains" ? "not " + test : test;
  }
  // Addresses compare as addresses for whole-value matches; "contains" looks
  // at the whole header so that display names match too.
  std::string headers = headersOf(condition.field);
  std::string kind = condition.field == "subject" ? "header" : "address";
  if (condition.op == "equals") return kind + " :is " + headers + " " + sieveString(condition.value);
  if (condition.op == "starts_with") {
    return kind + " :matches " + headers + " " + sieveString(literalPattern(condition.value) + "*");
  }
  if (condition.op == "ends_with") {
    return kind + " :matches " + headers + " " + sieveString("*" + literalPattern(condition.value));
  }
  std::string test = "header :contains " + headers + " " + sieveString(condition.value);
  return condition.op == "not_contains" ? "not " + test : test;
}

// Flags come first so that they travel with every copy the rule files.
std::vector<std::string> commandsFor(const std::vector<RuleAction>& actions) {
  std::vector<std::string> flags;
  std::vector<std::string> rest;
  for (const auto& action : actions) {
    if (action.type == "mark_read") flags.push_back("addflag \"\\\\Seen\";");
    if (action.type == "star") flags.push_back("addflag \"\\\\Flagged\";");
    if (action.type == "label") flags.push_back("addflag " + sieveString(action.value) + ";");
    if (action.type == "move") rest.push_back("fileinto :create " + sieveString(action.value) + ";");
    if (action.type == "delete") rest.push_back("fileinto \"Trash\";");
    if (action.type == "forward") rest.push_back("redirect :copy " + sieveString(action.value) + ";");
  }
  flags.insert(flags.end(), rest.begin(), rest.end());
  return flags;
}

bool isLine(std::string_view line, std::string_view marker) { return text::trim(line) == marker; }

}  // namespace

std::string sieveString(std::string_view value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string literalPattern(std::string_view value) {
  std::string pattern;
  for (char c : value) {
    if (c == '*' || c == '?' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string sieveLiteral(std::string_view value) { return sieveString(literalPattern(value)); }

std::string rulesSection(const std::vector<Rule>& rules) {
  std::string out(kSectionBegin);
  out += "\n";
  // Without rules the section is only its markers, so that it may sit anywhere.
  if (!rules.empty()) {
    out += "require [\"fileinto\", \"imap4flags\", \"body\", \"mailbox\", \"copy\", \"mime\"];\n";
  }
  for (const auto& rule : rules) {
    std::vector<std::string> tests;
    for (const auto& condition : rule.conditions) tests.push_back(testFor(condition));
    std::string test = "true";
    if (tests.size() == 1) test = tests.front();
    if (tests.size() > 1) {
      test = "allof (";
      for (std::size_t i = 0; i < tests.size(); ++i) test += (i ? ",\n       " : "") + tests[i];
      test += ")";
    }
    out += "if " + test + " {\n";
    for (const auto& command : commandsFor(rule.actions)) out += "  " + command + "\n";
    out += "}\n";
  }
  out += kSectionEnd;
  out += "\n";
  return out;
}

std::string withRulesSection(const std::string& script, const std::string& section) {
  std::vector<std::string> lines = text::split(script, '\n');
  if (!script.empty() && script.back() == '\n') lines.pop_back();
  for (auto& line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  auto join = [](const std::vector<std::string>& part, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += part[i] + "\n";
    return out;
  };

  std::size_t begin = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (isLine(lines[i], kSectionBegin)) {
      begin = i;
      break;
    }
  }
  for (std::size_t end = begin + 1; end < lines.size(); ++end) {
    if (isLine(lines[end], kSectionEnd)) {
      return join(lines, 0, begin) + section + join(lines, end + 1, lines.size());
    }
  }

  // No complete section: it goes after the require statements at the top,
  // where the requires it carries itself are still allowed.
  std::size_t insertAt = 0;
  bool inRequire = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = text::trim(lines[i]);
    if (inRequire) {
      if (line.find(';') != std::string::npos) {
        inRequire = false;
        insertAt = i + 1;
      }
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    if (!text::startsWith(line, "require")) break;
    if (line.find(';') != std::string::npos) {
      insertAt = i + 1;
    } else {
      inRequire = true;
    }
  }
  return join(lines, 0, insertAt) + section + join(lines, insertAt, lines.size());
}

}  // namespace quorvel::service::sieve
