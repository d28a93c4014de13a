#include "core/content_policy.h"

namespace quorvel::host {

std::vector<PolicyDirective> base_policy_directives(const PolicyHosts& hosts) {
  const std::string api = hosts.api_host;
  const std::string any_sub = "*." + hosts.service_domain;
  return {
      {"default-src", {"'self'"}},
      {"connect-src",
       {"'self'", "http://localhost:*", "http://127.0.0.1:*", "https://" + api, "wss://" + api,
        "https://" + any_sub, "wss://" + any_sub}},
      {"img-src", {"'self'", "data:", "blob:", "https:"}},
      {"style-src", {"'self'", "'unsafe-inline'", "https://" + hosts.font_style_host}},
      {"script-src", {"'self'", "'unsafe-inline'"}},
      {"font-src", {"'self'", "data:", "https://" + hosts.font_file_host}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
  };
}

std::string content_security_policy(std::span<const PolicyDirective> directives,
                                    std::span<const std::string_view> script_hashes) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) out += " " + source;
    if (directive.name == "script-src") {
      for (const auto hash : script_hashes) {
        out += ' ';
        out += hash;
      }
    }
  }
  return out;
}

}  // namespace quorvel::host
