#include <gtest/gtest.h>

#include "support/api_client.hpp"
#include "support/service_process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

using testing::ApiClient;

constexpr const char* kPassword = "demo-pass-1";

TEST(ContactsHttp, AutocompleteAnswersTheOwnMailboxOnlyAndTakesTheQueryAsData) {
  testing::TempDir dir;
  testing::ServiceProcess process({"--data", dir.path().string(), "--seed-demo", "--demo-password",
                                   kPassword, "--test-controls"});
  ApiClient client(process.port());
  auto login = [&](const char* email) {
    auto answer = client.json("POST", "/api/mail/auth/login", {{"email", email}, {"password", kPassword}});
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return std::make_pair(answer.data()["token"].get<std::string>(),
                          answer.data()["mailbox"]["_id"].get<std::string>());
  };
  auto [token, mailbox] = login("demo@quorvel.test");
  auto [otherToken, otherMailbox] = login("demo2@quorvel.test");
  const std::string path = "/api/mail/mailboxes/" + mailbox + "/contacts/autocomplete";

  auto answer = client.send("GET", path + "?q=a&limit=3", "", token);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  EXPECT_TRUE(answer.body["success"]);
  EXPECT_LE(answer.data()["contacts"].size(), 3u);
  for (const auto& entry : answer.data()["contacts"]) EXPECT_TRUE(entry.contains("email"));

  EXPECT_EQ(client.send("GET", path + "?q=a", "", otherToken).status, 403);
  EXPECT_EQ(client.send("GET", path + "?q=a").status, 401);

  auto wildcard = client.send("GET", path + "?q=%25%27%22%3B--&limit=8", "", token);
  ASSERT_EQ(wildcard.status, 200) << wildcard.raw;
  EXPECT_TRUE(wildcard.data()["contacts"].empty());
  (void)otherMailbox;
}

}  // namespace
}  // namespace quorvel::service
