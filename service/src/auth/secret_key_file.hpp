#pragma once

#include <array>
#include <filesystem>

namespace quorvel::service::auth {

using SecretKey = std::array<unsigned char, 32>;

// A secret of this installation (the token signing key, the key that seals
// stored passwords): 32 random bytes kept in the data folder (file mode 0600),
// made on first start. Throws when the file exists but is unreadable or malformed.
SecretKey loadOrCreateSecretKey(const std::filesystem::path& file);

}  // namespace quorvel::service::auth
