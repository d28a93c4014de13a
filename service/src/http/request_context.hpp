#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "auth/token_signer.hpp"

namespace quorvel::service::http {

// One request as route handlers see it: path parameters (decoded), query
// values, the JSON body (parsed once, on demand) and the caller's token claims.
class RequestContext {
 public:
  RequestContext(const httplib::Request& request, std::map<std::string, std::string> params)
      : request_(request), params_(std::move(params)) {}

  const httplib::Request& http() const { return request_; }
  const std::string& param(const std::string& name) const;
  const std::string& mailboxId() const { return param("m"); }

  std::optional<std::string> query(const std::string& name) const;
  // A whole number from the query; 400 when present but not a number.
  std::int64_t queryInt(const std::string& name, std::int64_t fallback) const;
  // "1" or "true" (any case).
  bool queryFlag(const std::string& name) const;

  // The body as a JSON object; an empty body is {}. Malformed JSON or any other
  // JSON value is a 400 and the handler never runs.
  const nlohmann::json& body();

  const auth::TokenClaims& claims() const { return *claims_; }
  void setClaims(auth::TokenClaims claims) { claims_ = std::move(claims); }

  // The peer's IP address.
  const std::string& clientAddress() const { return request_.remote_addr; }

 private:
  const httplib::Request& request_;
  std::map<std::string, std::string> params_;
  std::optional<nlohmann::json> body_;
  std::optional<auth::TokenClaims> claims_;
};

}  // namespace quorvel::service::http
