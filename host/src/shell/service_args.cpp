#include <optional>

#include "shell/service.h"

namespace quorvel::host {
namespace {

const Json kNull = nullptr;

const Json* member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  const auto it = args.find(key);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::string string_arg(const Json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (!value || !value->is_string()) {
    throw CallError("missing text argument '" + std::string(key) + "'");
  }
  return value->get<std::string>();
}

std::optional<std::string> optional_string_arg(const Json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) throw CallError("argument '" + std::string(key) + "' must be text");
  return value->get<std::string>();
}

bool bool_arg(const Json& args, std::string_view key, bool fallback) {
  const auto* value = member(args, key);
  if (!value) return fallback;
  if (!value->is_boolean())
    throw CallError("argument '" + std::string(key) + "' must be a boolean");
  return value->get<bool>();
}

std::int64_t int_arg(const Json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (!value || !value->is_number_integer()) {
    throw CallError("missing whole-number argument '" + std::string(key) + "'");
  }
  return value->get<std::int64_t>();
}

std::uint32_t rid_arg(const Json& args, std::string_view key) {
  const auto rid = int_arg(args, key);
  if (rid <= 0 || rid > UINT32_MAX) throw CallError("invalid resource id");
  return static_cast<std::uint32_t>(rid);
}

const Json& object_arg(const Json& args, std::string_view key) {
  const auto* value = member(args, key);
  if (!value) return kNull;
  if (!value->is_object()) throw CallError("argument '" + std::string(key) + "' must be a record");
  return *value;
}

}  // namespace quorvel::host
