#pragma once

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace quorvel::service {

// A failure that reaches the client as an HTTP status and a readable message.
// Thrown by operations and caught once, by the HTTP dispatcher, which turns it
// into the error envelope.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& message, nlohmann::json details = nullptr)
      : std::runtime_error(message), status_(status), details_(std::move(details)) {}

  int status() const { return status_; }
  const nlohmann::json& details() const { return details_; }

 private:
  int status_;
  nlohmann::json details_;
};

inline ApiError badRequest(const std::string& message) {
  return ApiError(400, message);
}
inline ApiError notFound(const std::string& message) {
  return ApiError(404, message);
}
inline ApiError conflict(const std::string& message) {
  return ApiError(409, message);
}
inline ApiError forbidden(const std::string& message) {
  return ApiError(403, message);
}

}  // namespace quorvel::service
