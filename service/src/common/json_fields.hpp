#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// Reading fields of a JSON request body. Every helper throws a 400 ApiError
// naming the field when it is missing or of the wrong type, so handlers never
// act on half-understood input.
namespace quorvel::service::fields {

using nlohmann::json;

std::string requireString(const json& body, const char* key);
std::string requireNonEmptyString(const json& body, const char* key);
std::optional<std::string> optString(const json& body, const char* key);
bool requireBool(const json& body, const char* key);
std::optional<bool> optBool(const json& body, const char* key);
std::optional<std::int64_t> optInt(const json& body, const char* key);
std::optional<double> optNumber(const json& body, const char* key);

}  // namespace quorvel::service::fields
