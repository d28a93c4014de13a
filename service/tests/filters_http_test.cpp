#include <gtest/gtest.h>

#include "support/api_client.hpp"
#include "support/service_process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

using nlohmann::json;
using testing::ApiClient;

constexpr const char* kPassword = "demo-pass-1";

TEST(FiltersHttp, RulesRunOnDeliveryAndMoveBetweenMailboxesAsXml) {
  testing::TempDir dir;
  testing::ServiceProcess process({"--data", dir.path().string(), "--seed-demo", "--demo-password",
                                   kPassword, "--test-controls"});
  ApiClient client(process.port());
  auto login = [&](const char* email) {
    auto answer =
        client.json("POST", "/api/mail/auth/login", {{"email", email}, {"password", kPassword}});
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return std::make_pair(answer.data()["token"].get<std::string>(),
                          answer.data()["mailbox"]["_id"].get<std::string>());
  };
  auto [token, mailbox] = login("demo@quorvel.test");
  auto [otherToken, otherMailbox] = login("demo2@quorvel.test");
  const std::string base = "/api/mail/mailboxes/" + mailbox;
  const std::string otherBase = "/api/mail/mailboxes/" + otherMailbox;

  EXPECT_EQ(client.send("GET", base + "/sieve", "", token).status, 404);
  auto invalid = client.json("POST", base + "/filters",
                             {{"conditions", json::array()}, {"actions", json::array()}}, token);
  EXPECT_EQ(invalid.status, 400);
  EXPECT_EQ(invalid.errorMessage(), "A rule needs at least one action");
  EXPECT_EQ(client.json("POST", base + "/filters", {{"field", "from"}}, otherToken).status, 403);

  json rule = {{"conditions", json::array({{{"field", "from"}, {"operator", "contains"},
                                             {"value", "demo2@quorvel.test"}}})},
               {"actions", json::array({{{"type", "move"}, {"value", "Archive"}},
                                        {{"type", "label"}, {"value", "from-demo2"}}})}};
  auto created = client.json("POST", base + "/filters", rule, token);
  ASSERT_EQ(created.status, 201) << created.raw;
  std::string id = created.data()["filter"]["_id"];
  auto script = client.send("GET", base + "/sieve", "", token);
  ASSERT_EQ(script.status, 200);
  EXPECT_NE(script.data()["content"].get<std::string>().find("fileinto :create \"Archive\""),
            std::string::npos);

  std::string raw =
      "From: Demo Two <demo2@quorvel.test>\r\nTo: demo@quorvel.test\r\nSubject: Sorted\r\n"
      "Message-ID: <sorted@quorvel.test>\r\n\r\nBody\r\n";
  auto delivered =
      client.json("POST", "/__test/deliver", {{"to", "demo@quorvel.test"}, {"raw", raw}});
  ASSERT_EQ(delivered.status, 201) << delivered.raw;
  auto message = client.send("GET", base + "/message?id=" + delivered.data()["id"].get<std::string>(),
                             "", token);
  ASSERT_EQ(message.status, 200) << message.raw;
  EXPECT_EQ(message.data()["message"]["folder"], "Archive");
  EXPECT_EQ(message.data()["message"]["labelSlugs"], json::array({"from-demo2"}));

  // Rules by identifier belong to their own mailbox only.
  EXPECT_EQ(client.json("PUT", "/api/mail/filters/" + id, {{"actions", rule["actions"]}},
                        otherToken).status,
            404);
  EXPECT_EQ(client.send("DELETE", "/api/mail/filters/" + id, "", otherToken).status, 404);
  auto updated = client.json("PUT", "/api/mail/filters/" + id,
                             {{"actions", json::array({{{"type", "star"}}})}}, token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.data()["filter"]["conditions"], rule["conditions"]);

  auto exported = client.send("GET", base + "/filters/export", "", token);
  ASSERT_EQ(exported.status, 200);
  EXPECT_EQ(std::string(httplib::detail::get_header_value(exported.headers, "Content-Disposition",
                                                          0, "")),
            "attachment; filename=\"mailFilters.xml\"");
  auto imported = client.json("POST", otherBase + "/filters/import", {{"xml", exported.raw}},
                              otherToken);
  ASSERT_EQ(imported.status, 200) << imported.raw;
  EXPECT_EQ(imported.data(), (json{{"imported", 1}, {"skipped", 0}}));
  auto again = client.json("POST", otherBase + "/filters/import", {{"xml", exported.raw}},
                           otherToken);
  EXPECT_EQ(again.data(), (json{{"imported", 0}, {"skipped", 1}}));
  auto listed = client.send("GET", otherBase + "/filters", "", otherToken);
  ASSERT_EQ(listed.data()["filters"].size(), 1u);
  EXPECT_EQ(listed.data()["filters"][0]["actions"], json::array({{{"type", "star"}}}));

  auto broken = client.json("PUT", base + "/sieve", {{"content", "require \"fileinto\";\nbad;\n"}},
                            token);
  EXPECT_EQ(broken.status, 400);
  EXPECT_NE(broken.errorMessage().find("line 2"), std::string::npos) << broken.raw;
  auto saved = client.json(
      "PUT", base + "/sieve",
      {{"content", "require \"fileinto\";\nif header :contains \"subject\" \"{\" { discard; }\n"}},
      token);
  ASSERT_EQ(saved.status, 200) << saved.raw;
  EXPECT_NE(saved.data()["content"].get<std::string>().find("addflag \"\\\\Flagged\";"),
            std::string::npos);

  EXPECT_EQ(client.send("DELETE", "/api/mail/filters/" + id, "", token).status, 200);
  EXPECT_TRUE(client.send("GET", base + "/filters", "", token).data()["filters"].empty());
}

}  // namespace
}  // namespace quorvel::service
