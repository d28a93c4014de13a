#pragma once

#include <string>
#include <vector>

namespace quorvel::host {

// The web engine's preferred languages (navigator.languages, Accept-Language) from the
// desktop's language names, most wanted first: "de_DE.UTF-8", "de_DE", "de", "C" become
// "de-DE", "de". Encodings, modifiers and the C/POSIX locale are dropped; empty when
// nothing is left, so the engine keeps its own default.
std::vector<std::string> preferred_languages(const std::vector<std::string>& language_names);

}  // namespace quorvel::host
