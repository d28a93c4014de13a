#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sieve/filter_rules.hpp"

// Writing mail rules as Sieve. The rules of a mailbox live in one generated
// section of its script, between two marker comments; everything outside the
// section is the user's own and is kept as written.
namespace quorvel::service::sieve {

inline constexpr std::string_view kSectionBegin = "# --- Quorvel rules: generated, do not edit ---";
inline constexpr std::string_view kSectionEnd = "# --- end of Quorvel rules ---";

// The extensions the service carries out; scripts may require nothing else.
inline constexpr const char* kExtensions = "fileinto imap4flags body mailbox copy mime";

// A Sieve quoted string that stands for `value` exactly.
std::string sieveString(std::string_view value);
// A :matches pattern (not yet quoted) that matches `value` literally.
std::string literalPattern(std::string_view value);
// A quoted :matches pattern that matches `value` literally ("*" and "?" escaped).
std::string sieveLiteral(std::string_view value);

// The generated section for these rules, markers included.
std::string rulesSection(const std::vector<Rule>& rules);

// `script` with its rules section replaced by `section`; a script without one
// gets it after its leading require lines.
std::string withRulesSection(const std::string& script, const std::string& section);

}  // namespace quorvel::service::sieve
