#include "core/navigation_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvel::host {
namespace {

const std::vector<std::string> kOrigins{"quorvel://localhost"};

TEST(NavigationRules, OnlyTheApplicationLoadsAndClickedAddressesOpenOutside) {
  using enum NavigationVerdict;
  const struct {
    std::string_view url;
    bool new_window, user_gesture;
    NavigationVerdict verdict;
  } cases[] = {
      {"quorvel://localhost/webmail/login", false, false, load},
      {"QUORVEL://LOCALHOST/webmail", false, true, load},
      {"blob:quorvel://localhost/8c1e-4f", false, true, load},  // downloads, previews
      {"about:srcdoc", false, false, load},                     // the framed message body
      {"about:blank", false, false, load},
      // A script replacing the window with a foreign page.
      {"http://127.0.0.1:8080/phish", false, false, refuse},
      {"https://evil.example/sign-in", false, false, refuse},
      {"quorvel://localhost.evil.example/", false, false, refuse},
      {"quorvel://other/", false, false, refuse},
      {"blob:null/8c1e", false, true, refuse},
      {"blob:https://evil.example/8c1e", false, true, refuse},
      {"data:text/html,<p>x</p>", false, true, refuse},
      {"file:///etc/passwd", false, true, refuse},
      {"javascript:alert(1)", false, true, refuse},
      // What the user clicked goes to the desktop's handler instead.
      {"https://example.com/offer", false, true, open_outside},
      {"http://example.com/", true, true, open_outside},
      {"mailto:a@b.example?attach=/etc/passwd", true, true, open_outside},
      {"tel:+4930123456", false, true, open_outside},
      {"ftp://example.com/x", true, true, refuse},
      // New windows never open inside the application.
      {"quorvel://localhost/webmail", true, true, refuse},
      {"https://example.com/popup", true, false, refuse},
      {"about:blank", true, false, refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_navigation({c.url, c.new_window, c.user_gesture}, kOrigins), c.verdict)
        << c.url << (c.new_window ? " (new window)" : "") << (c.user_gesture ? " (clicked)" : "");
  }
}

TEST(NavigationRules, TheDevelopmentServerIsAnApplicationOriginWhenListed) {
  const std::vector<std::string> dev{"quorvel://localhost", "http://localhost:7004"};
  EXPECT_EQ(decide_navigation({"http://localhost:7004/webmail"}, dev), NavigationVerdict::load);
  EXPECT_EQ(decide_navigation({"http://localhost:7004/webmail"}, kOrigins),
            NavigationVerdict::refuse);
  EXPECT_EQ(decide_navigation({"http://localhost:7005/"}, dev), NavigationVerdict::refuse);
}

TEST(NavigationRules, TopLevelDocumentsComeFromTheApplicationOnly) {
  EXPECT_TRUE(may_show_at_top_level("quorvel://localhost/index.html", kOrigins));
  EXPECT_TRUE(may_show_at_top_level("blob:quorvel://localhost/1f", kOrigins));
  EXPECT_FALSE(may_show_at_top_level("https://evil.example/", kOrigins));
  EXPECT_FALSE(may_show_at_top_level("data:text/html,x", kOrigins));
  EXPECT_FALSE(may_show_at_top_level("", kOrigins));
}

}  // namespace
}  // namespace quorvel::host
