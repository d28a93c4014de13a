#include "mail/label_slug.hpp"

#include <cctype>

#include "common/text.hpp"

namespace quorvel::service::mail {

namespace {

bool isSlugChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/';
}

}  // namespace

bool isValidLabelSlug(std::string_view slug) {
  if (slug.empty() || slug.size() > 60) return false;
  for (char c : slug) {
    if (!isSlugChar(c)) return false;
  }
  return true;
}

std::string labelSlugFromName(std::string_view name) {
  std::string lower = text::toLower(text::trim(name));
  std::string slug;
  bool inBlank = false;
  for (char c : lower) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      inBlank = true;
      continue;
    }
    if (inBlank) slug.push_back('-');
    inBlank = false;
    if (isSlugChar(c)) slug.push_back(c);
  }
  return slug.substr(0, 60);
}

}  // namespace quorvel::service::mail
