#pragma once

#include <string>
#include <string_view>

namespace quorvel::service::mail {

// A label slug: 1 to 60 characters of a-z, 0-9, "-", "_" and "/".
bool isValidLabelSlug(std::string_view slug);

// The slug of a display name: lower case, blanks as "-", other characters
// dropped, at most 60 characters.
std::string labelSlugFromName(std::string_view name);

}  // namespace quorvel::service::mail
