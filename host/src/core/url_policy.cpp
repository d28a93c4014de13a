#include "core/url_policy.h"

#include <glib.h>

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

// A field name as a mail program reads it: percent-decoded (again while that changes it, since
// handlers differ in how often they decode), without surrounding blanks, in lower case.
std::string field_name(std::string_view raw) {
  std::string name(raw);
  for (int round = 0; round < 4; ++round) {
    g_autofree char* decoded = g_uri_unescape_segment(name.data(), name.data() + name.size(), nullptr);
    // Undecodable text (a stray "%", an encoded NUL) is not a name any handler acts on as such;
    // it is treated as the suspicious field it is.
    if (!decoded) return "attach";
    if (name == decoded) break;
    name = decoded;
  }
  const auto first = name.find_first_not_of(" \t\r\n");
  const auto last = name.find_last_not_of(" \t\r\n");
  name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

bool is_attachment_field(std::string_view field) {
  const auto name = field_name(field.substr(0, field.find('=')));
  return name == "attach" || name == "attachment";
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

std::string without_attachment_fields(std::string_view url) {
  if (!starts_with_ignoring_case(url, "mailto:")) return std::string(url);
  const auto query = url.find('?');
  if (query == std::string_view::npos) return std::string(url);
  const auto fragment = url.find('#', query);
  const auto fields = url.substr(query + 1, fragment == std::string_view::npos
                                                ? std::string_view::npos
                                                : fragment - query - 1);
  std::string kept;
  std::size_t start = 0;
  while (start <= fields.size()) {
    const auto end = std::min(fields.find('&', start), fields.size());
    const auto field = fields.substr(start, end - start);
    if (!field.empty() && !is_attachment_field(field)) {
      if (!kept.empty()) kept += '&';
      kept += field;
    }
    start = end + 1;
  }
  std::string out(url.substr(0, query));
  if (!kept.empty()) out += "?" + kept;
  if (fragment != std::string_view::npos) out += url.substr(fragment);
  return out;
}

}  // namespace quorvel::host
