#pragma once

#include <cstddef>
#include <string>

namespace quorvel::service::auth {

// Argon2id work factors. The service uses `interactive`; `minimal` exists so
// tests that create many mailboxes stay quick (hashes record their own factors,
// so verification works for both).
struct HashCost {
  unsigned long long opsLimit;
  std::size_t memLimit;

  static HashCost interactive();
  static HashCost minimal();
};

// Argon2id password hashes in the self-describing encoded form
// ($argon2id$v=19$m=…,t=…,p=…$salt$hash).
std::string hashPassword(const std::string& password, HashCost cost = HashCost::interactive());
bool verifyPassword(const std::string& encodedHash, const std::string& password);

}  // namespace quorvel::service::auth
