#include "core/service_address.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(ServiceAddress, TakesOnlyAnHttpOrigin) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://127.0.0.1:7011", "http://127.0.0.1:7011"},
      {"HTTP://Mail.Example.test:8080/", "http://mail.example.test:8080"},
      {"https://mail.example.test", "https://mail.example.test"},
      {"http://[::1]:7010", "http://[::1]:7010"},
      {"http://127.0.0.1:7010/api", std::nullopt},
      {"http://user@host:7010", std::nullopt},
      {"http://host:0", std::nullopt},
      {"http://host:70100", std::nullopt},
      {"ftp://host", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"http://", std::nullopt},
      {"http://host\"+x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(service_origin(text), expected) << text;
}

TEST(ServiceAddress, PrefersTheOptionToTheEnvironment) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(choose_service_address(Args{"quorvel-mail"}, nullptr).origin, std::nullopt);
  EXPECT_EQ(choose_service_address(Args{"quorvel-mail"}, "http://10.0.0.2:7010").origin,
            "http://10.0.0.2:7010");
  EXPECT_EQ(choose_service_address(Args{"quorvel-mail", "--service", "http://a.test:1"},
                                   "http://10.0.0.2:7010")
                .origin,
            "http://a.test:1");
  EXPECT_EQ(choose_service_address(Args{"quorvel-mail", "--service=http://a.test:2"}, nullptr).origin,
            "http://a.test:2");
  const auto bad = choose_service_address(Args{"quorvel-mail", "--service", "a.test"}, nullptr);
  EXPECT_EQ(bad.origin, std::nullopt);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_FALSE(choose_service_address(Args{"quorvel-mail", "--service"}, nullptr).error.empty());
}

}  // namespace
}  // namespace quorvel::host
