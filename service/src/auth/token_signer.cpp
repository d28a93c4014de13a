#include "auth/token_signer.hpp"

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "common/random_id.hpp"

namespace quorvel::service::auth {

namespace {

std::string base64Url(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(out.find('\0'));
  return out;
}

std::optional<std::string> fromBase64Url(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

}  // namespace

std::string TokenSigner::sign(const std::string& signingInput) const {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(signingInput.data()),
                         signingInput.size(), key_.data());
  return base64Url(std::string(reinterpret_cast<const char*>(mac), sizeof mac));
}

std::string TokenSigner::issue(const std::string& mailboxId, const std::string& email,
                               std::int64_t now, std::int64_t lifetimeSeconds) const {
  ensureSodium();
  nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  nlohmann::json payload = {{"userId", mailboxId}, {"mailboxId", mailboxId},
                            {"email", email},      {"type", "mailbox"},
                            {"iat", now},          {"exp", now + lifetimeSeconds}};
  std::string input = base64Url(header.dump()) + "." + base64Url(payload.dump());
  return input + "." + sign(input);
}

TokenCheck TokenSigner::verify(const std::string& token, std::int64_t now) const {
  ensureSodium();
  auto firstDot = token.find('.');
  auto secondDot = firstDot == std::string::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string::npos || token.find('.', secondDot + 1) != std::string::npos) {
    return TokenError::Invalid;
  }
  std::string input = token.substr(0, secondDot);
  std::string expected = sign(input);
  std::string given = token.substr(secondDot + 1);
  if (given.size() != expected.size() ||
      sodium_memcmp(given.data(), expected.data(), expected.size()) != 0) {
    return TokenError::Invalid;
  }
  auto header = fromBase64Url(token.substr(0, firstDot));
  auto payload = fromBase64Url(token.substr(firstDot + 1, secondDot - firstDot - 1));
  if (!header || !payload) return TokenError::Invalid;
  auto headerJson = nlohmann::json::parse(*header, nullptr, false);
  auto payloadJson = nlohmann::json::parse(*payload, nullptr, false);
  if (!headerJson.is_object() || headerJson.value("alg", "") != "HS256" ||
      !payloadJson.is_object()) {
    return TokenError::Invalid;
  }
  auto userId = payloadJson.find("userId");
  auto exp = payloadJson.find("exp");
  if (userId == payloadJson.end() || !userId->is_string() || userId->get<std::string>().empty() ||
      exp == payloadJson.end() || !exp->is_number()) {
    return TokenError::Invalid;
  }
  TokenClaims claims;
  claims.mailboxId = userId->get<std::string>();
  claims.email = payloadJson.value("email", "");
  claims.expiresAt = exp->get<std::int64_t>();
  auto iat = payloadJson.find("iat");
  claims.issuedAt = iat != payloadJson.end() && iat->is_number() ? iat->get<std::int64_t>() : 0;
  if (claims.expiresAt <= now) return TokenError::Expired;
  return claims;
}

}  // namespace quorvel::service::auth
