#pragma once

#include <optional>
#include <string>
#include <utility>

namespace quorvel::host {

// A value or the text of why there is none. Used wherever the caller must decide what a failure
// means (refuse a bridge call, stop start-up, fall back to another asset).
template <typename T>
class [[nodiscard]] Result {
 public:
  static Result ok(T value) { return Result(std::move(value), {}); }
  static Result fail(std::string error) { return Result(std::nullopt, std::move(error)); }

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const& { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

// Success without a value.
struct Done {};

}  // namespace quorvel::host
