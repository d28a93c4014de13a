#include "core/url_policy.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(UrlPolicy, OnlyMailPhoneAndWebAddressesOpen) {
  const struct {
    std::string_view url;
    bool allowed;
  } cases[] = {
      {"mailto:someone@example.com?subject=Hi", true},
      {"tel:+4930123456", true},
      {"http://example.com/", true},
      {"https://quorvel.com/help", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"ftp://example.com/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>alert(1)</script>", false},
      {"smb://server/share", false},
      {"/home/user/file.txt", false},
      {"", false},
      {" https://example.com", false},  // leading space: handlers trim differently
      {"https://exa mple.com", false},
      {"https://example.com/\n", false},
      {"httpx://example.com", false},
      {"http:/example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.allowed) << "'" << c.url << "'";
}

}  // namespace
}  // namespace quorvel::host
