#pragma once

#include <string>
#include <vector>

namespace quorvel::host::tools {

// The text of every inline <script> element of an HTML document (those without a src
// attribute), byte for byte as the browser hashes it for the content-security policy.
std::vector<std::string> inline_scripts(const std::string& html);

// The policy source that allows one inline script: 'sha256-<Base64 of its SHA-256>'.
std::string script_hash_source(const std::string& script);

}  // namespace quorvel::host::tools
