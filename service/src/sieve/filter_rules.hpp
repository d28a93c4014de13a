#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Mail rules as clients send them. Two record shapes live side by side: a rule
// of several conditions and actions ({conditions, actions}), and a filter of
// one condition and one action ({field, operator, value, action, actionValue}).
namespace quorvel::service::sieve {

struct RuleCondition {
  std::string field;     // from, to, subject, body, has_attachment
  std::string op;        // contains, not_contains, equals, starts_with, ends_with
  std::string value;
};

struct RuleAction {
  std::string type;      // move, mark_read, star, label, forward, delete
  std::string value;     // folder, label slug or address
};

// Conditions all have to hold; no conditions match every message.
struct Rule {
  std::vector<RuleCondition> conditions;
  std::vector<RuleAction> actions;
};

// The stored form of a client's filter record: its shape's known members
// only, checked. Throws a 400 that names the first problem.
nlohmann::json checkedFilterRecord(const nlohmann::json& body);

// The rule a stored (checked) record describes.
Rule ruleOf(const nlohmann::json& record);

// Whether a text holds a control character (line breaks included), which no
// rule value may carry into a script.
bool hasControlCharacter(const std::string& value);

}  // namespace quorvel::service::sieve
