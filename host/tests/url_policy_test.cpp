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

TEST(UrlPolicy, MailtoAddressesLoseTheirAttachmentFields) {
  const struct {
    std::string_view url, handed_on;
  } cases[] = {
      {"mailto:a@b.example?attach=/etc/passwd", "mailto:a@b.example"},
      {"mailto:a@b.example?subject=Hi&attach=/etc/passwd&body=x", "mailto:a@b.example?subject=Hi&body=x"},
      {"mailto:a@b.example?ATTACHMENT=%2Fetc%2Fpasswd&cc=c@d.example", "mailto:a@b.example?cc=c@d.example"},
      {"MAILTO:a@b.example?%61ttach=/etc/passwd", "MAILTO:a@b.example"},
      {"mailto:a@b.example?%2561ttach=/x&subject=s", "mailto:a@b.example?subject=s"},
      {"mailto:a@b.example?At%74achment=/x", "mailto:a@b.example"},
      {"mailto:a@b.example?%20attach%20=/x", "mailto:a@b.example"},
      {"mailto:a@b.example?attach", "mailto:a@b.example"},
      {"mailto:a@b.example?attach=/x#frag", "mailto:a@b.example#frag"},
      // Other fields, and addresses that are not mailto, pass unchanged.
      {"mailto:a@b.example?subject=attach%3D/etc/passwd", "mailto:a@b.example?subject=attach%3D/etc/passwd"},
      {"mailto:a@b.example?attachments=1&x-attach=2", "mailto:a@b.example?attachments=1&x-attach=2"},
      {"mailto:a@b.example", "mailto:a@b.example"},
      {"https://example.com/?attach=/etc/passwd", "https://example.com/?attach=/etc/passwd"},
  };
  for (const auto& c : cases) EXPECT_EQ(without_attachment_fields(c.url), c.handed_on) << c.url;
}

}  // namespace
}  // namespace quorvel::host
