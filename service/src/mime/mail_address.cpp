/*
 * Converts address lists between the in-memory form, a JSON array of name/email objects and a
 * display string. It also gives a loose syntax check and domain extraction for single addresses.
 */
#include "mime/mail_address.hpp"

#include "common/text.hpp"

namespace quorvel::service::mime {

nlohmann::json addressesToJson(const AddressList& addresses) {
  auto list = nlohmann::json::array();
  for (const auto& address : addresses) {
    list.push_back({{"name", address.name}, {"email", address.email}});
  }
  return list;
}

AddressList addressesFromJson(const nlohmann::json& list) {
  AddressList addresses;
  // Anything but an array yields an empty list. Items that are not objects are skipped, and
  // missing keys become empty strings.
  if (!list.is_array()) return addresses;
  for (const auto& item : list) {
    if (!item.is_object()) continue;
    addresses.push_back({item.value("name", std::string()), item.value("email", std::string())});
  }
  return addresses;
}

std::string addressesToText(const AddressList& addresses) {
  std::string out;
  for (const auto& address : addresses) {
    if (!out.empty()) out += ", ";
    if (!address.name.empty()) {
      out += address.name + " <" + address.email + ">";
    } else {
      out += address.email;
    }
  }
  return out;
}

bool isValidEmail(const std::string& email) {
  auto at = email.rfind('@');
  // The last "@" splits the local part from the domain, and either side being empty fails the
  // check.
  if (at == std::string::npos || at == 0 || at + 1 >= email.size()) return false;
  if (email.size() > 320) return false;
  for (char c : email) {
    auto byte = static_cast<unsigned char>(c);
    // Blanks, control bytes, DEL and the listed delimiters are refused anywhere in the address.
    // Bytes above 0x7f pass, so UTF-8 addresses are accepted.
    if (byte <= 0x20 || byte == 0x7f || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
        c == '(' || c == ')' || c == '[' || c == ']' || c == '\\') {
      return false;
    }
  }
  std::string domain = email.substr(at + 1);
  // The domain must not start or end with a dot or hold two dots in a row, so a@.b and a@b..c both
  // fail.
  if (domain.find('@') != std::string::npos || domain.front() == '.' || domain.back() == '.' ||
      domain.find("..") != std::string::npos) {
    return false;
  }
  return true;
}

std::string emailDomain(const std::string& email) {
  auto at = email.rfind('@');
  if (at == std::string::npos) return {};
  return text::toLower(email.substr(at + 1));
}

}  // namespace quorvel::service::mime
