#pragma once

#include <string>
#include <string_view>

namespace quorvel::service::mime {

// Readable plain text of an HTML body: tags dropped, block ends as line breaks,
// script/style/head content skipped, common entities decoded.
std::string htmlToText(std::string_view html);

// The first characters of a body as one line, for message lists.
std::string makePreview(std::string_view text, std::size_t maxBytes = 200);

}  // namespace quorvel::service::mime
