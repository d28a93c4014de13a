#include "inline_scripts.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <regex>

namespace quorvel::host::tools {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

std::vector<std::string> inline_scripts(const std::string& html) {
  static const std::regex kSrc(R"((^|\s)src\s*=)", std::regex::icase);
  const std::string folded = lower(html);
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = folded.find("<script", at)) != std::string::npos) {
    const std::size_t after_name = at + 7;
    // "<scripts>" or "<script-x>" are other elements.
    if (after_name < folded.size() &&
        !std::isspace(static_cast<unsigned char>(folded[after_name])) &&
        folded[after_name] != '>' && folded[after_name] != '/') {
      at = after_name;
      continue;
    }
    const std::size_t tag_end = folded.find('>', after_name);
    if (tag_end == std::string::npos) break;
    const std::size_t close = folded.find("</script", tag_end + 1);
    if (close == std::string::npos) break;
    const std::string attributes = html.substr(after_name, tag_end - after_name);
    if (!std::regex_search(attributes, kSrc)) {
      scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    }
    at = close + 8;
  }
  return scripts;
}

std::string script_hash_source(const std::string& script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

}  // namespace quorvel::host::tools
