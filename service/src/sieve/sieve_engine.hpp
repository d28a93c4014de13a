#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sieve/dry_run.hpp"

namespace quorvel::service::sieve {

// A script run that gave no usable answer (failed, timed out, printed
// something unknown, or the interpreter is missing).
class SieveRunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The Sieve interpreter of the system (Pigeonhole's `sievec` and `sieve-test`),
// run as child processes: an argument vector without a shell, a time limit,
// and a configuration of its own so that the system's settings stay out and
// only the extensions the service carries out are on. Scripts and messages
// are files in a private folder; when the service runs as root the
// interpreter drops to an unprivileged user, who owns that folder.
class SieveEngine {
 public:
  explicit SieveEngine(std::chrono::milliseconds limit = std::chrono::seconds(5));
  ~SieveEngine();
  SieveEngine(const SieveEngine&) = delete;
  SieveEngine& operator=(const SieveEngine&) = delete;

  bool available() const { return !sievec_.empty() && !sieveTest_.empty() && !dir_.empty(); }

  // The compiler's message ("line 3: error: …") when the script does not
  // compile, nothing when it does. Throws SieveRunError when the compiler
  // could not be run.
  std::optional<std::string> compileError(const std::string& script);

  // What the script does with the message, without doing it.
  DryRun evaluate(const std::string& script, const std::string& rawMessage,
                  const std::string& recipient);

 private:
  struct Compiled {
    std::filesystem::path script;
    std::optional<std::string> error;
  };
  Compiled compile(const std::string& script);
  void writePrivateFile(const std::filesystem::path& path, const std::string& content) const;
  std::vector<std::string> runEnvironment() const;

  std::chrono::milliseconds limit_;
  std::string sievec_;
  std::string sieveTest_;
  std::filesystem::path dir_;
  std::filesystem::path config_;
  uid_t mailUid_ = 0;
  gid_t mailGid_ = 0;
  std::mutex compileMutex_;
};

}  // namespace quorvel::service::sieve
