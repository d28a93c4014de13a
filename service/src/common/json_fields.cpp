#include "common/json_fields.hpp"

#include <cmath>

#include "common/api_error.hpp"

namespace quorvel::service::fields {

namespace {

const json* member(const json& body, const char* key) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}

ApiError wrongType(const char* key, const char* type) {
  return badRequest(std::string("Field ") + key + " must be " + type);
}

}  // namespace

std::string requireString(const json& body, const char* key) {
  auto value = optString(body, key);
  if (!value) throw badRequest(std::string("Missing field: ") + key);
  return *value;
}

std::string requireNonEmptyString(const json& body, const char* key) {
  auto value = requireString(body, key);
  if (value.find_first_not_of(" \t\r\n") == std::string::npos) {
    throw badRequest(std::string("Missing field: ") + key);
  }
  return value;
}

std::optional<std::string> optString(const json& body, const char* key) {
  const json* value = member(body, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw wrongType(key, "a string");
  return value->get<std::string>();
}

bool requireBool(const json& body, const char* key) {
  auto value = optBool(body, key);
  if (!value) throw badRequest(std::string("Missing field: ") + key);
  return *value;
}

std::optional<bool> optBool(const json& body, const char* key) {
  const json* value = member(body, key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throw wrongType(key, "true or false");
  return value->get<bool>();
}

std::optional<std::int64_t> optInt(const json& body, const char* key) {
  const json* value = member(body, key);
  if (!value) return std::nullopt;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) {
    double number = value->get<double>();
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9e15) {
      return static_cast<std::int64_t>(number);
    }
  }
  throw wrongType(key, "a whole number");
}

std::optional<double> optNumber(const json& body, const char* key) {
  const json* value = member(body, key);
  if (!value) return std::nullopt;
  if (!value->is_number()) throw wrongType(key, "a number");
  double number = value->get<double>();
  if (!std::isfinite(number)) throw wrongType(key, "a number");
  return number;
}

}  // namespace quorvel::service::fields
