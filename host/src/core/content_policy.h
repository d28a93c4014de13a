#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::host {

// Sources the interface may reach beyond its own origin.
struct PolicyHosts {
  std::string api_host;         // e.g. "api.quorvel.com"
  std::string service_domain;   // e.g. "quorvel.com"; every sub-domain is allowed
  std::string font_style_host;  // web-font style sheets, over https
  std::string font_file_host;   // web-font files, over https
};

struct PolicyDirective {
  std::string name;
  std::vector<std::string> sources;
};

// The directives in the order they are written into the header.
std::vector<PolicyDirective> base_policy_directives(const PolicyHosts& hosts);

// The header value for one page: the base directives with the page's inline-script hashes added
// to script-src.
std::string content_security_policy(std::span<const PolicyDirective> directives,
                                    std::span<const std::string_view> script_hashes);

}  // namespace quorvel::host
