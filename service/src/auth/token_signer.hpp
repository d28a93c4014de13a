#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>

namespace quorvel::service::auth {

struct TokenClaims {
  std::string mailboxId;  // `userId` of the payload
  std::string email;
  std::int64_t issuedAt = 0;
  std::int64_t expiresAt = 0;
};

enum class TokenError { Invalid, Expired };

using TokenCheck = std::variant<TokenClaims, TokenError>;

using SigningKey = std::array<unsigned char, 32>;  // the same shape as SecretKey

// JSON Web Tokens signed with HMAC-SHA256. The header must name HS256: a token
// claiming any other algorithm (or none) is refused.
class TokenSigner {
 public:
  explicit TokenSigner(const SigningKey& key) : key_(key) {}

  std::string issue(const std::string& mailboxId, const std::string& email, std::int64_t now,
                    std::int64_t lifetimeSeconds) const;
  TokenCheck verify(const std::string& token, std::int64_t now) const;

 private:
  std::string sign(const std::string& signingInput) const;

  SigningKey key_;
};

}  // namespace quorvel::service::auth
