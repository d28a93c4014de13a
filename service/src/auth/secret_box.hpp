#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "auth/secret_key_file.hpp"

namespace quorvel::service::auth {

// Authenticated encryption (XSalsa20-Poly1305) of small secrets kept in the
// database: a fresh random nonce followed by the ciphertext.
std::string seal(const SecretKey& key, std::string_view plain);
// Nothing when the sealed bytes were not made with this key or were altered.
std::optional<std::string> unseal(const SecretKey& key, std::string_view sealed);

}  // namespace quorvel::service::auth
