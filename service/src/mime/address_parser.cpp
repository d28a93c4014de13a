#include "mime/address_parser.hpp"

#include <set>

#include "common/text.hpp"
#include "mime/gmime_ptr.hpp"

namespace quorvel::service::mime {

namespace {

void collect(InternetAddressList* list, RecipientParse& out) {
  int count = internet_address_list_length(list);
  for (int i = 0; i < count; ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    if (INTERNET_ADDRESS_IS_GROUP(address)) {
      collect(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
      continue;
    }
    if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
    const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
    const char* name = internet_address_get_name(address);
    std::string email = text::trim(addr ? addr : "");
    std::string display = text::trim(name ? name : "");
    if (!isValidEmail(email)) {
      std::string written = !email.empty() ? email : display;
      if (!written.empty()) out.invalid.push_back(written);
      continue;
    }
    out.addresses.push_back({display, email});
  }
}

void dropDuplicates(RecipientParse& parse) {
  std::set<std::string> seen;
  AddressList unique;
  for (auto& address : parse.addresses) {
    if (seen.insert(text::toLower(address.email)).second) unique.push_back(std::move(address));
  }
  parse.addresses = std::move(unique);
}

// Splits at commas and semicolons that are outside quotes, angle brackets and
// comments, so each entry can be judged on its own.
std::vector<std::string> splitEntries(std::string_view value) {
  std::vector<std::string> entries;
  std::string current;
  bool quoted = false;
  int angle = 0;
  int comment = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (quoted && c == '\\' && i + 1 < value.size()) {
      current += c;
      current += value[++i];
      continue;
    }
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && c == '<')
      ++angle;
    else if (!quoted && c == '>' && angle > 0)
      --angle;
    else if (!quoted && c == '(')
      ++comment;
    else if (!quoted && c == ')' && comment > 0)
      --comment;
    if (!quoted && angle == 0 && comment == 0 && (c == ',' || c == ';')) {
      entries.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  entries.push_back(current);
  return entries;
}

void appendText(std::string_view value, RecipientParse& out) {
  ensureGMime();
  for (const auto& entry : splitEntries(value)) {
    std::string trimmed = text::trim(entry);
    if (trimmed.empty()) continue;
    GPtr<InternetAddressList> list(internet_address_list_parse(nullptr, trimmed.c_str()));
    if (!list || internet_address_list_length(list.get()) == 0) {
      out.invalid.push_back(trimmed);
      continue;
    }
    collect(list.get(), out);
  }
}

}  // namespace

RecipientParse parseRecipientText(std::string_view text) {
  RecipientParse out;
  appendText(text, out);
  dropDuplicates(out);
  return out;
}

RecipientParse parseRecipients(const nlohmann::json& value) {
  RecipientParse out;
  if (value.is_string()) {
    appendText(value.get<std::string>(), out);
  } else if (value.is_array()) {
    for (const auto& item : value) {
      if (item.is_string()) {
        appendText(item.get<std::string>(), out);
      } else if (item.is_object()) {
        std::string email = item.contains("email") && item["email"].is_string()
                                ? item["email"].get<std::string>()
                                : (item.contains("address") && item["address"].is_string()
                                       ? item["address"].get<std::string>()
                                       : std::string());
        std::string name = item.contains("name") && item["name"].is_string()
                               ? item["name"].get<std::string>()
                               : "";
        email = text::trim(email);
        if (isValidEmail(email)) {
          out.addresses.push_back({text::trim(name), email});
        } else if (!email.empty() || !name.empty()) {
          out.invalid.push_back(!email.empty() ? email : name);
        }
      }
    }
  }
  dropDuplicates(out);
  return out;
}

std::vector<std::string> extractMessageIds(std::string_view headerValue) {
  std::vector<std::string> ids;
  std::size_t pos = 0;
  bool sawBracket = false;
  while (true) {
    std::size_t open = headerValue.find('<', pos);
    if (open == std::string_view::npos) break;
    std::size_t close = headerValue.find('>', open + 1);
    if (close == std::string_view::npos) break;
    sawBracket = true;
    std::string id = text::trim(headerValue.substr(open + 1, close - open - 1));
    if (!id.empty()) ids.push_back(id);
    pos = close + 1;
  }
  if (!sawBracket) {
    // Some clients write bare identifiers separated by blanks.
    for (auto& part : text::split(text::collapseWhitespace(headerValue), ' ')) {
      if (!part.empty() && part.find('@') != std::string::npos) ids.push_back(part);
    }
  }
  return ids;
}

}  // namespace quorvel::service::mime
