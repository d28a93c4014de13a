#include "common/random_id.hpp"

#include <sodium.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace quorvel::service {

void ensureSodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

std::string randomHex(std::size_t bytes) {
  ensureSodium();
  std::vector<unsigned char> buffer(bytes);
  randombytes_buf(buffer.data(), buffer.size());
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), buffer.data(), buffer.size());
  hex.resize(bytes * 2);
  return hex;
}

std::string newId(const char* prefix) {
  return std::string(prefix) + "_" + randomHex(10);
}

}  // namespace quorvel::service
