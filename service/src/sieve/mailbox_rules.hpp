#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/service_clock.hpp"
#include "sieve/sieve_engine.hpp"
#include "store/database.hpp"

namespace quorvel::service::sieve {

// The rules of each mailbox and the one active Sieve script they are written
// into. Every change rewrites the script's rules section and is kept only
// when the whole script still compiles; the compiler's message is the 400.
class MailboxRules {
 public:
  MailboxRules(store::Database& db, ServiceClock& clock, SieveEngine& engine);

  // Records as clients read them, `_id` included.
  nlohmann::json list(const std::string& mailboxId);
  nlohmann::json create(const std::string& mailboxId, const nlohmann::json& body);
  // `changes` are laid over the stored record, which is then checked anew.
  // Another mailbox's rule is a 404.
  nlohmann::json update(const std::string& mailboxId, const std::string& id,
                        const nlohmann::json& changes);
  void remove(const std::string& mailboxId, const std::string& id);
  // Adds every record not already there, all or none: {imported, skipped}.
  nlohmann::json importRecords(const std::string& mailboxId,
                               const std::vector<nlohmann::json>& records);

  // The script that runs; a 404 while the mailbox has neither rules nor one.
  std::string script(const std::string& mailboxId);
  // Stores a script written by hand once it compiles, with the rules section
  // put back when it was taken out.
  void saveScript(const std::string& mailboxId, const std::string& content);

  // The script deliveries to the mailbox run, if any.
  static std::optional<std::string> activeScript(store::Connection& db,
                                                 const std::string& mailboxId);

 private:
  // Writes the rules section into the stored script, compiles it and stores it.
  void rewriteScript(store::Connection& db, const std::string& mailboxId);
  void storeCompiled(store::Connection& db, const std::string& mailboxId,
                     const std::string& content);
  // A 400 with the compiler's message when the text does not compile.
  void requireCompiles(const std::string& content);

  store::Database& db_;
  ServiceClock& clock_;
  SieveEngine& engine_;
};

}  // namespace quorvel::service::sieve
