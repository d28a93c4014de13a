#include "auth/secret_key_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/random_id.hpp"
#include "common/text.hpp"

namespace quorvel::service::auth {

namespace {

SecretKey readKey(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("Cannot read the key " + file.string());
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string hex = text::trim(buffer.str());
  SecretKey key{};
  std::size_t length = 0;
  if (hex.size() != key.size() * 2 ||
      sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) !=
          0 ||
      length != key.size()) {
    throw std::runtime_error("The key file " + file.string() + " is malformed");
  }
  // Keep the key private even if someone loosened the mode.
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
  return key;
}

}  // namespace

SecretKey loadOrCreateSecretKey(const std::filesystem::path& file) {
  ensureSodium();
  if (std::filesystem::exists(file)) return readKey(file);
  SecretKey key{};
  randombytes_buf(key.data(), key.size());
  std::string hex(key.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), key.data(), key.size());
  hex.resize(key.size() * 2);
  hex += '\n';
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    // Another process may have made it at the same moment.
    if (errno == EEXIST) return readKey(file);
    throw std::runtime_error("Cannot create the key " + file.string());
  }
  bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size());
  written = ::fsync(fd) == 0 && written;
  ::close(fd);
  sodium_memzero(hex.data(), hex.size());
  if (!written) throw std::runtime_error("Cannot write the key " + file.string());
  return key;
}

}  // namespace quorvel::service::auth
