#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvel::service::mime {

struct MailAddress {
  std::string name;
  std::string email;
};

using AddressList = std::vector<MailAddress>;

// [{"name": …, "email": …}, …]
nlohmann::json addressesToJson(const AddressList& addresses);
AddressList addressesFromJson(const nlohmann::json& list);

// "Name <a@b>, c@d": for display and for substring search.
std::string addressesToText(const AddressList& addresses);

// A plausible mailbox address: local part, "@", a domain with no blanks.
bool isValidEmail(const std::string& email);

// The domain part, lower-cased ("" when there is none).
std::string emailDomain(const std::string& email);

}  // namespace quorvel::service::mime
