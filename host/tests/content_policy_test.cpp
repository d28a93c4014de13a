#include "core/content_policy.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

const PolicyHosts kHosts{.api_host = "api.quorvel.com",
                         .service_domain = "quorvel.com",
                         .font_style_host = "fonts.googleapis.com",
                         .font_file_host = "fonts.gstatic.com"};

TEST(ContentPolicy, PagePolicyHasDirectivesInOrderWithThePagesHash) {
  const auto directives = base_policy_directives(kHosts);
  const std::string_view index_hashes[] = {"'sha256-AAAA+index='"};
  const std::string_view shell_hashes[] = {"'sha256-BBBB/shell='"};

  const std::string base =
      "default-src 'self'; "
      "connect-src 'self' http://localhost:* http://127.0.0.1:* https://api.quorvel.com "
      "wss://api.quorvel.com https://*.quorvel.com wss://*.quorvel.com; "
      "img-src 'self' data: blob: https:; "
      "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
      "script-src 'self' 'unsafe-inline' ";
  const std::string tail =
      "; font-src 'self' data: https://fonts.gstatic.com; object-src 'none'; base-uri 'self'";

  EXPECT_EQ(content_security_policy(directives, index_hashes),
            base + "'sha256-AAAA+index='" + tail);
  EXPECT_EQ(content_security_policy(directives, shell_hashes),
            base + "'sha256-BBBB/shell='" + tail);
}

TEST(ContentPolicy, PageWithoutInlineScriptsGetsTheBasePolicy) {
  const auto policy = content_security_policy(base_policy_directives(kHosts), {});
  EXPECT_NE(policy.find("script-src 'self' 'unsafe-inline'; font-src"), std::string::npos);
  EXPECT_EQ(policy.find("sha256"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::host
