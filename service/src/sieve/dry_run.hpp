#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::service::sieve {

// One copy of the message that the script keeps, in a folder, with the IMAP
// flags and keywords it added (lower case, as the interpreter reports them).
struct StoreAction {
  std::string folder;
  bool create = false;
  std::vector<std::string> flags;
};

// What a script decided for one message.
struct DryRun {
  std::vector<StoreAction> stores;      // the implicit keep included
  std::vector<std::string> redirects;   // addresses
  bool discarded = false;
};

// Reads the dry-run report of the Sieve tester ("Performed actions:" and
// "Implicit keep:"). Anything it does not know makes the report unusable.
std::optional<DryRun> parseDryRun(const std::string& report);

}  // namespace quorvel::service::sieve
