#include "sieve/filter_rules.hpp"

#include <algorithm>
#include <array>

#include "common/api_error.hpp"
#include "common/text.hpp"
#include "mail/label_slug.hpp"
#include "mime/mail_address.hpp"

namespace quorvel::service::sieve {

namespace {

using nlohmann::json;

constexpr std::size_t kMaxValue = 1000;
constexpr std::size_t kMaxConditions = 20;
constexpr std::size_t kMaxActions = 20;

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  return std::any_of(allowed.begin(), allowed.end(),
                     [&](const char* option) { return value == option; });
}

std::string stringMember(const json& record, const char* key, const std::string& where) {
  auto it = record.find(key);
  if (it == record.end() || it->is_null()) return {};
  if (!it->is_string()) throw badRequest(where + key + " must be a text");
  return it->get<std::string>();
}

// A value a rule matches on or acts with: not blank, no control characters.
std::string checkedValue(const std::string& value, const std::string& what) {
  if (text::trim(value).empty()) throw badRequest(what + " must not be empty");
  if (hasControlCharacter(value)) throw badRequest(what + " must not contain control characters");
  if (value.size() > kMaxValue) throw badRequest(what + " is too long");
  return value;
}

bool textField(const std::string& field) { return oneOf(field, {"from", "to", "subject"}); }

json checkedCondition(const json& condition, const std::string& where) {
  if (!condition.is_object()) throw badRequest(where + "must be a record");
  std::string field = stringMember(condition, "field", where);
  std::string op = stringMember(condition, "operator", where);
  if (op.empty()) op = "contains";
  std::string value = stringMember(condition, "value", where);
  if (field == "has_attachment") return {{"field", field}, {"operator", "contains"}, {"value", ""}};
  if (textField(field)) {
    if (!oneOf(op, {"contains", "not_contains", "equals", "starts_with", "ends_with"})) {
      throw badRequest(where + "unknown operator \"" + op + "\" for " + field);
    }
  } else if (field == "body") {
    if (!oneOf(op, {"contains", "not_contains"})) {
      throw badRequest(where + "unknown operator \"" + op + "\" for body");
    }
  } else {
    throw badRequest(where + "unknown field \"" + field + "\"");
  }
  return {{"field", field}, {"operator", op}, {"value", checkedValue(value, where + "value")}};
}

// Folder names as a rule gives them: a path of non-empty parts.
std::string checkedFolder(const std::string& value, const std::string& what) {
  checkedValue(value, what);
  for (const auto& part : text::split(text::trim(value), '/')) {
    if (text::trim(part).empty()) throw badRequest(what + " has an empty part");
  }
  return text::trim(value);
}

json checkedAction(const std::string& type, const std::string& value, const std::string& where,
                   bool labelByName) {
  if (type == "mark_read" || type == "star" || type == "delete") return {{"type", type}};
  if (type == "move") return {{"type", type}, {"value", checkedFolder(value, where + "folder")}};
  if (type == "label") {
    std::string slug = text::trim(value);
    if (labelByName && !mail::isValidLabelSlug(slug)) slug = mail::labelSlugFromName(slug);
    if (!mail::isValidLabelSlug(slug)) {
      throw badRequest(where + "label must be a label slug (a-z, 0-9, -, _ and /)");
    }
    return {{"type", type}, {"value", slug}};
  }
  if (type == "forward") {
    std::string address = text::trim(value);
    if (!mime::isValidEmail(address)) {
      throw badRequest(where + "forward needs a valid email address");
    }
    return {{"type", type}, {"value", address}};
  }
  throw badRequest(where + "unknown action type \"" + type + "\"");
}

json checkedRuleShape(const json& body) {
  const json& conditions = body.contains("conditions") ? body["conditions"] : json::array();
  const json& actions = body.contains("actions") ? body["actions"] : json::array();
  if (!conditions.is_array()) throw badRequest("conditions must be a list");
  if (!actions.is_array()) throw badRequest("actions must be a list");
  if (actions.empty()) throw badRequest("A rule needs at least one action");
  if (conditions.size() > kMaxConditions) throw badRequest("A rule has too many conditions");
  if (actions.size() > kMaxActions) throw badRequest("A rule has too many actions");
  json out = {{"conditions", json::array()}, {"actions", json::array()}};
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    out["conditions"].push_back(
        checkedCondition(conditions[i], "Condition " + std::to_string(i + 1) + ": "));
  }
  for (std::size_t i = 0; i < actions.size(); ++i) {
    std::string where = "Action " + std::to_string(i + 1) + ": ";
    if (!actions[i].is_object()) throw badRequest(where + "must be a record");
    out["actions"].push_back(checkedAction(stringMember(actions[i], "type", where),
                                           stringMember(actions[i], "value", where), where,
                                           false));
  }
  return out;
}

json checkedSingleShape(const json& body) {
  std::string field = stringMember(body, "field", "");
  if (!textField(field)) throw badRequest("Unknown field \"" + field + "\"");
  std::string op = stringMember(body, "operator", "");
  if (op.empty()) op = "contains";
  if (!oneOf(op, {"contains", "equals", "starts_with", "ends_with"})) {
    throw badRequest("Unknown operator \"" + op + "\"");
  }
  std::string value = checkedValue(stringMember(body, "value", ""), "value");
  std::string action = stringMember(body, "action", "");
  if (!oneOf(action, {"move", "label", "star", "mark_read", "delete"})) {
    throw badRequest("Unknown action \"" + action + "\"");
  }
  // The action's value is kept as the client wrote it; only the actions that
  // use it have it checked.
  std::string actionValue = stringMember(body, "actionValue", "");
  if (hasControlCharacter(actionValue)) {
    throw badRequest("actionValue must not contain control characters");
  }
  if (action == "move" || action == "label") checkedAction(action, actionValue, "", true);
  return {{"field", field},
          {"operator", op},
          {"value", value},
          {"action", action},
          {"actionValue", actionValue}};
}

}  // namespace

bool hasControlCharacter(const std::string& value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
  });
}

json checkedFilterRecord(const json& body) {
  if (!body.is_object()) throw badRequest("A filter must be a record");
  if (body.contains("conditions") || body.contains("actions")) return checkedRuleShape(body);
  if (body.contains("field")) return checkedSingleShape(body);
  throw badRequest("A filter needs conditions and actions, or a field, a value and an action");
}

Rule ruleOf(const json& record) {
  Rule rule;
  if (record.contains("conditions") || record.contains("actions")) {
    for (const auto& c : record.value("conditions", json::array())) {
      rule.conditions.push_back(
          {c.value("field", ""), c.value("operator", "contains"), c.value("value", "")});
    }
    for (const auto& a : record.value("actions", json::array())) {
      rule.actions.push_back({a.value("type", ""), a.value("value", "")});
    }
    return rule;
  }
  rule.conditions.push_back({record.value("field", ""), record.value("operator", "contains"),
                             record.value("value", "")});
  std::string action = record.value("action", "");
  std::string value = text::trim(record.value("actionValue", ""));
  if (action == "label" && !mail::isValidLabelSlug(value)) value = mail::labelSlugFromName(value);
  if (action != "move" && action != "label") value.clear();
  rule.actions.push_back({action, value});
  return rule;
}

}  // namespace quorvel::service::sieve
