#include "core/preferred_languages.h"

#include <algorithm>

namespace quorvel::host {

std::vector<std::string> preferred_languages(const std::vector<std::string>& language_names) {
  std::vector<std::string> languages;
  for (const auto& name : language_names) {
    if (name.empty() || name == "C" || name == "POSIX") continue;
    if (name.find_first_of(".@") != std::string::npos) continue;
    std::string tag = name;
    std::replace(tag.begin(), tag.end(), '_', '-');
    if (std::find(languages.begin(), languages.end(), tag) == languages.end()) {
      languages.push_back(std::move(tag));
    }
  }
  return languages;
}

}  // namespace quorvel::host
