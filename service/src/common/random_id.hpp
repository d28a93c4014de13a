#pragma once

#include <cstddef>
#include <string>

namespace quorvel::service {

// Makes sure libsodium is initialised; safe to call from any thread, any number of times.
void ensureSodium();

// `bytes` random bytes from the system's CSPRNG, written as lower-case hex.
std::string randomHex(std::size_t bytes);

// An identifier with a readable prefix, e.g. "lbl_3f9a…".
std::string newId(const char* prefix);

}  // namespace quorvel::service
