#include "sieve/sieve_engine.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "common/random_id.hpp"
#include "common/text.hpp"
#include "sieve/child_process.hpp"
#include "sieve/sieve_script.hpp"

namespace quorvel::service::sieve {

namespace {

std::string contentKey(const std::string& script) {
  unsigned char hash[16];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(script.data()),
                     script.size(), nullptr, 0);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : hash) {
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

// The compiler names the script by its file name; the user knows it as "the
// script", so only the lines that say what is wrong are kept.
std::string compilerMessage(const std::string& output, const std::string& name) {
  std::vector<std::string> kept;
  std::vector<std::string> all;
  for (const auto& raw : text::split(output, '\n')) {
    std::string line = text::trim(raw);
    if (line.empty() || text::startsWith(line, "sievec:")) continue;
    if (text::startsWith(line, name + ": ")) line.erase(0, name.size() + 2);
    all.push_back(line);
    if (text::startsWith(line, "line ")) kept.push_back(line);
  }
  const auto& lines = kept.empty() ? all : kept;
  if (lines.empty()) return "The script does not compile";
  std::string out;
  for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

}  // namespace

SieveEngine::SieveEngine(std::chrono::milliseconds limit)
    : limit_(limit), sievec_(findProgram("sievec")), sieveTest_(findProgram("sieve-test")) {
  if (sodium_init() < 0) return;
  mailUid_ = getuid();
  mailGid_ = getgid();
  if (geteuid() == 0) {
    // The interpreter refuses to run as root and switches to `mail_uid`.
    const passwd* nobody = getpwnam("nobody");
    mailUid_ = nobody ? nobody->pw_uid : 65534;
    mailGid_ = nobody ? nobody->pw_gid : 65534;
  }

  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-sieve-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;
  if (geteuid() == 0 && chown(dir_.c_str(), mailUid_, mailGid_) != 0) {
    std::filesystem::remove_all(dir_);
    dir_.clear();
    return;
  }
  chmod(dir_.c_str(), 0700);

  config_ = dir_ / "sieve.conf";
  std::string config = "mail_uid = " + std::to_string(mailUid_) +
                       "\nmail_gid = " + std::to_string(mailGid_) +
                       "\nfirst_valid_uid = " + std::to_string(std::min<uid_t>(mailUid_, 1)) +
                       "\nfirst_valid_gid = " + std::to_string(std::min<gid_t>(mailGid_, 1)) +
                       "\nmail_location = maildir:" + (dir_ / "mail").string() +
                       "\nplugin {\n  sieve_extensions = " + kExtensions +
                       "\n  sieve_max_redirects = 10\n}\n";
  writePrivateFile(config_, config);
}

SieveEngine::~SieveEngine() {
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

void SieveEngine::writePrivateFile(const std::filesystem::path& path,
                                   const std::string& content) const {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw SieveRunError("Could not write " + path.filename().string());
  std::size_t written = 0;
  while (written < content.size()) {
    ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n <= 0) {
      ::close(fd);
      throw SieveRunError("Could not write " + path.filename().string());
    }
    written += static_cast<std::size_t>(n);
  }
  if (geteuid() == 0 && fchown(fd, mailUid_, mailGid_) != 0) {
    ::close(fd);
    throw SieveRunError("Could not hand " + path.filename().string() + " to the interpreter");
  }
  ::close(fd);
}

// The settings the configuration file holds, handed over the way the
// interpreter's own configuration reader hands them on, which spares a
// second program start per run.
std::vector<std::string> SieveEngine::runEnvironment() const {
  return {"HOME=" + dir_.string(),
          "DOVECONF_ENV=1",
          "MAIL_LOCATION=maildir:" + (dir_ / "mail").string(),
          "MAIL_UID=" + std::to_string(mailUid_),
          "MAIL_GID=" + std::to_string(mailGid_),
          "FIRST_VALID_UID=" + std::to_string(std::min<uid_t>(mailUid_, 1)),
          "FIRST_VALID_GID=" + std::to_string(std::min<gid_t>(mailGid_, 1)),
          "PLUGIN=",
          std::string("PLUGIN/SIEVE_EXTENSIONS=") + kExtensions,
          "PLUGIN/SIEVE_MAX_REDIRECTS=10"};
}

SieveEngine::Compiled SieveEngine::compile(const std::string& script) {
  if (!available()) throw SieveRunError("The Sieve interpreter is not installed");
  std::string key = contentKey(script);
  Compiled compiled;
  compiled.script = dir_ / (key + ".sieve");
  std::filesystem::path binary = dir_ / (key + ".svbin");
  std::lock_guard lock(compileMutex_);
  std::error_code ignored;
  if (std::filesystem::exists(binary, ignored)) return compiled;

  writePrivateFile(compiled.script, script);
  auto run = runChild(sievec_, {"-c", config_.string(), compiled.script.string(), binary.string()},
                      {"HOME=" + dir_.string()}, limit_);
  if (run.timedOut) throw SieveRunError("The Sieve compiler took too long");
  if (run.exitCode == 0 && std::filesystem::exists(binary, ignored)) {
    if (geteuid() == 0 && chown(binary.c_str(), mailUid_, mailGid_) != 0) {
      throw SieveRunError("Could not hand the compiled script to the interpreter");
    }
    return compiled;
  }
  std::filesystem::remove(compiled.script, ignored);
  if (run.exitCode < 0) throw SieveRunError("The Sieve compiler could not be run: " + run.err);
  compiled.error = compilerMessage(run.err + "\n" + run.out, key);
  return compiled;
}

std::optional<std::string> SieveEngine::compileError(const std::string& script) {
  return compile(script).error;
}

DryRun SieveEngine::evaluate(const std::string& script, const std::string& rawMessage,
                             const std::string& recipient) {
  auto compiled = compile(script);
  if (compiled.error) throw SieveRunError("The script does not compile: " + *compiled.error);

  std::filesystem::path message = dir_ / ("message-" + randomHex(8) + ".eml");
  writePrivateFile(message, rawMessage);
  std::vector<std::string> arguments = {"-c", config_.string()};
  if (!recipient.empty()) {
    arguments.push_back("-a");
    arguments.push_back(recipient);
  }
  arguments.push_back(compiled.script.string());
  arguments.push_back(message.string());
  auto run = runChild(sieveTest_, arguments, runEnvironment(), limit_);
  std::error_code ignored;
  std::filesystem::remove(message, ignored);

  if (run.timedOut) throw SieveRunError("The Sieve script took too long");
  if (run.exitCode != 0) {
    throw SieveRunError("The Sieve script failed (exit " + std::to_string(run.exitCode) +
                        "): " + text::trim(run.err));
  }
  auto parsed = parseDryRun(run.out);
  if (!parsed) throw SieveRunError("The Sieve tester printed an unknown report: " + run.out);
  return *parsed;
}

}  // namespace quorvel::service::sieve
