#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "auth/login_throttle.hpp"
#include "auth/password_hasher.hpp"
#include "auth/token_signer.hpp"
#include "common/service_clock.hpp"
#include "store/database.hpp"
#include "store/mailbox_store.hpp"

namespace quorvel::service::auth {

struct NewMailbox {
  std::string address;
  std::string displayName;
  std::string password;
  std::int64_t quotaBytes = 1024LL * 1024 * 1024;
  std::optional<std::int64_t> emailsPerDay = 500;
};

// Mailbox accounts: creation, sign-in with tokens, and token checks.
class AccountService {
 public:
  static constexpr std::int64_t kTokenLifetimeSeconds = 30LL * 24 * 3600;

  AccountService(store::Database& db, ServiceClock& clock, const TokenSigner& signer,
                 LoginThrottle& throttle, HashCost cost = HashCost::interactive());

  // Creates a mailbox; 409 when the address is taken, 400 for a bad address or password.
  store::MailboxRecord createMailbox(const NewMailbox& mailbox);

  // {token, mailbox, expiresAt}; 401 "Invalid email or password", 429 after repeated failures.
  nlohmann::json login(const std::string& email, const std::string& password,
                       const std::string& client);

  // Claims of a valid bearer token whose mailbox still exists and which was
  // issued after the mailbox's last password change.
  TokenCheck authenticate(const std::string& token);

  // Changes the password after checking the current one; earlier tokens stop
  // working and the answer carries a fresh token.
  nlohmann::json changePassword(const std::string& mailboxId, const std::string& current,
                                const std::string& replacement);

  static nlohmann::json mailboxJson(const store::MailboxRecord& mailbox);

 private:
  store::Database& db_;
  ServiceClock& clock_;
  const TokenSigner& signer_;
  LoginThrottle& throttle_;
  HashCost cost_;
  // A hash to verify against when the address is unknown, so that such an
  // answer takes as long as a wrong password. Made on first need.
  const std::string& dummyHash();
  std::once_flag dummyOnce_;
  std::string dummyHash_;
};

}  // namespace quorvel::service::auth
