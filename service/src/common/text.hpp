#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::service::text {

std::string trim(std::string_view value);
std::string toLower(std::string_view value);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool startsWith(std::string_view value, std::string_view prefix);
std::vector<std::string> split(std::string_view value, char separator);

// Percent-decoding of one URL component; '+' becomes a space only in query values.
std::string urlDecode(std::string_view value, bool plusAsSpace);

// Cuts to at most `maxBytes` without splitting a UTF-8 sequence.
std::string truncateUtf8(std::string_view value, std::size_t maxBytes);

// Replaces invalid UTF-8 sequences so the text can travel in JSON.
std::string sanitizeUtf8(std::string_view value);

// Collapses runs of white space into single blanks and trims.
std::string collapseWhitespace(std::string_view value);

// Escapes %, _ and the escape character itself for `LIKE ? ESCAPE '\'`.
std::string escapeLike(std::string_view value);

}  // namespace quorvel::service::text
