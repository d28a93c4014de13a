#include "core/url_policy.h"

#include <array>
#include <cctype>

namespace quorvel::host {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  // Control characters and spaces are never part of a well-formed address; handlers differ in
  // how they strip them, so an address carrying them is not passed on at all.
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  constexpr std::array<std::string_view, 4> kAllowed{"mailto:", "tel:", "http://", "https://"};
  for (const auto prefix : kAllowed) {
    if (starts_with_ignoring_case(url, prefix)) return true;
  }
  return false;
}

}  // namespace quorvel::host
