#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/result.h"

namespace quorvel::host {

using Json = nlohmann::json;

// The answer to one bridge call: a JSON value, or an error text that rejects the page's promise.
struct CallResult {
  bool ok = true;
  Json value;
  std::string error;

  static CallResult success(Json value = nullptr) { return {true, std::move(value), {}}; }
  static CallResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Delivers a call's answer. Must be called exactly once, on the main thread.
using Reply = std::function<void(CallResult)>;

// Thrown by argument readers and service code for a call that cannot go on; the bridge turns it
// into a rejected promise. It never leaves the bridge or a worker.
class CallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One named host service reachable over the bridge.
class HostService {
 public:
  virtual ~HostService() = default;
  virtual std::string_view name() const = 0;
  // Runs once after every service is registered, in registration order.
  virtual Result<Done> init() { return Result<Done>::ok({}); }
  // Runs an operation the grant table allowed. May answer later.
  virtual void call(std::string_view operation, const Json& args, Reply reply) = 0;
};

// Typed access to a call's argument record with errors the interface can show.
std::string string_arg(const Json& args, std::string_view key);
std::optional<std::string> optional_string_arg(const Json& args, std::string_view key);
bool bool_arg(const Json& args, std::string_view key, bool fallback);
std::int64_t int_arg(const Json& args, std::string_view key);
std::uint32_t rid_arg(const Json& args, std::string_view key);
const Json& object_arg(const Json& args, std::string_view key);  // null Json when absent

}  // namespace quorvel::host
