#include "core/service_address.h"

#include <cctype>

namespace quorvel::host {
namespace {

constexpr std::string_view kOption = "--service";

bool is_host_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> service_origin(std::string_view text) {
  std::string scheme;
  for (std::string_view candidate : {"http://", "https://"}) {
    if (lower(text.substr(0, candidate.size())) == candidate) {
      scheme = std::string(candidate);
      text.remove_prefix(candidate.size());
      break;
    }
  }
  if (scheme.empty()) return std::nullopt;
  if (!text.empty() && text.back() == '/') text.remove_suffix(1);

  // Host: a name or IPv4 address, or an IPv6 address in brackets.
  std::string_view host;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    for (char c : text.substr(1, close - 1)) {
      if (std::isxdigit(static_cast<unsigned char>(c)) == 0 && c != ':' && c != '.') return std::nullopt;
    }
    host = text.substr(0, close + 1);
  } else {
    std::size_t end = 0;
    while (end < text.size() && is_host_char(text[end])) ++end;
    host = text.substr(0, end);
    if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
  }
  text.remove_prefix(host.size());

  std::string port;
  if (!text.empty() && text.front() == ':') {
    const auto digits = text.substr(1);
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    for (char c : digits) {
      if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    }
    const int value = std::stoi(std::string(digits));
    if (value < 1 || value > 65535) return std::nullopt;
    port = ":" + std::to_string(value);
    text = {};
  }
  if (!text.empty()) return std::nullopt;  // a path, query, user name or stray character
  return scheme + lower(host) + port;
}

ServiceAddressChoice choose_service_address(const std::vector<std::string>& args,
                                            const char* environment_value) {
  std::optional<std::string> chosen;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == kOption) {
      if (i + 1 >= args.size()) return {std::nullopt, "--service needs a URL such as http://127.0.0.1:7010"};
      chosen = args[++i];
    } else if (arg.starts_with(std::string(kOption) + "=")) {
      chosen = arg.substr(kOption.size() + 1);
    }
  }
  if (!chosen && environment_value != nullptr && *environment_value != '\0') chosen = environment_value;
  if (!chosen) return {};
  if (auto origin = service_origin(*chosen)) return {std::move(origin), ""};
  return {std::nullopt, "the service address \"" + *chosen +
                            "\" is not an http or https address such as http://127.0.0.1:7010"};
}

}  // namespace quorvel::host
