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

namespace quorvel::service {
namespace {

using testing::ApiClient;

// One running service with the demo mailboxes; demo2 reads demo's mailbox as a delegate.
class ContactRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::TempDir>();
    process_ = std::make_unique<testing::ServiceProcess>(std::vector<std::string>{
        "--data", dir_->path().string(), "--seed-demo", "--demo-password", kPassword,
        "--demo-size", "20"});
  }
  static void TearDownTestSuite() {
    process_.reset();
    dir_.reset();
  }

  void SetUp() override {
    client = std::make_unique<ApiClient>(process_->port());
    std::tie(token, mailbox) = login("demo@quorvel.test");
    std::tie(otherToken, otherMailbox) = login("demo2@quorvel.test");
  }

  std::pair<std::string, std::string> login(const char* email) {
    auto answer =
        client->json("POST", "/api/mail/auth/login", {{"email", email}, {"password", kPassword}});
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return {answer.data()["token"], answer.data()["mailbox"]["_id"]};
  }

  void grantRead() {
    auto invited = client->json(
        "POST", base() + "/delegates",
        {{"delegateEmail", "demo2@quorvel.test"},
         {"permissions", {{"read", true}, {"send", false}, {"delete", false}, {"manageLabels", false}}}},
        token);
    ASSERT_EQ(invited.status, 201) << invited.raw;
    const std::string id = invited.data()["delegate"]["_id"];
    ASSERT_EQ(client->send("POST", "/api/mail/delegates/" + id + "/accept", "", otherToken).status, 200);
  }

  nlohmann::json listed(const std::string& query = "") {
    auto answer = client->send("GET", base() + "/contacts" + query, "", token);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.data()["contacts"];
  }

  std::string base() const { return "/api/mail/mailboxes/" + mailbox; }

  static std::unique_ptr<testing::TempDir> dir_;
  static std::unique_ptr<testing::ServiceProcess> process_;
  std::unique_ptr<ApiClient> client;
  std::string token, mailbox, otherToken, otherMailbox;
};

std::unique_ptr<testing::TempDir> ContactRoutes::dir_;
std::unique_ptr<testing::ServiceProcess> ContactRoutes::process_;

TEST_F(ContactRoutes, ChangesAreCheckedAndReachOnlyTheOwnersContacts) {
  grantRead();
  const std::size_t seeded = listed().size();
  EXPECT_GT(seeded, 5u);  // the demo address book

  auto created = client->json(
      "POST", base() + "/contacts",
      {{"firstName", " Jo "}, {"lastName", "Doe"}, {"email", " jo@doe.example "}}, token);
  ASSERT_EQ(created.status, 201) << created.raw;
  const auto contact = created.data()["contact"];
  const std::string id = contact["_id"];
  EXPECT_EQ(contact["firstName"], "Jo");
  EXPECT_EQ(contact["email"], "jo@doe.example");
  EXPECT_EQ(contact["name"], "Jo Doe");
  const std::string path = "/api/mail/contacts/" + id;

  struct Row {
    const char* what;
    std::string method, path;
    nlohmann::json body;
    bool asOther;
    int status;
    std::string inMessage;
  };
  const std::string list = base() + "/contacts";
  const std::vector<Row> rows = {
      {"invalid address", "POST", list, {{"firstName", "X"}, {"email", "x@"}}, false, 400, "email"},
      {"neither name nor address", "POST", list, {{"company", "ACME"}, {"phone", "1"}}, false, 400, "name"},
      {"over-long field", "POST", list, {{"firstName", std::string(257, 'a')}}, false, 400, "firstName"},
      {"wrong type", "POST", list, {{"phone", 123}, {"firstName", "X"}}, false, 400, "phone"},
      {"a delegate's create", "POST", list, {{"firstName", "D"}}, true, 403, ""},
      {"PUT of another mailbox's contact", "PUT", path, {{"firstName", "Hacked"}}, true, 404, ""},
      {"DELETE of another mailbox's contact", "DELETE", path, nullptr, true, 404, ""},
      {"invalid address on PUT", "PUT", path, {{"email", "no"}}, false, 400, "email"},
      {"missing contact", "PUT", "/api/mail/contacts/ct-missing", {{"firstName", "X"}}, false, 404, ""},
  };
  for (const auto& row : rows) {
    auto answer = client->json(row.method, row.path, row.body, row.asOther ? otherToken : token);
    EXPECT_EQ(answer.status, row.status) << row.what << ": " << answer.raw;
    EXPECT_FALSE(answer.body["success"]) << row.what;
    EXPECT_NE(answer.errorMessage().find(row.inMessage), std::string::npos) << row.what << ": " << answer.raw;
  }
  // 256 characters are fine, counted as characters, not bytes.
  std::string umlauts;
  for (int i = 0; i < 256; ++i) umlauts += "ä";
  auto longest = client->json("POST", list, {{"company", umlauts}, {"email", "u@x.example"}}, token);
  EXPECT_EQ(longest.status, 201) << longest.raw;
  EXPECT_EQ(listed().size(), seeded + 2);

  // The delegate reads the list and the suggestions.
  EXPECT_EQ(client->send("GET", list, "", otherToken).status, 200);
  EXPECT_EQ(client->send("GET", list + "/autocomplete?q=jo", "", otherToken).status, 200);

  auto updated = client->json("PUT", path, {{"lastName", "Smith"}, {"phone", " 030 "}}, token);
  ASSERT_EQ(updated.status, 200) << updated.raw;
  EXPECT_EQ(updated.data()["contact"]["name"], "Jo Smith");
  EXPECT_EQ(updated.data()["contact"]["phone"], "030");
  const auto found = listed("?q=smith");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["_id"], id);

  auto removed = client->send("DELETE", path, "", token);
  EXPECT_EQ(removed.status, 200) << removed.raw;
  EXPECT_EQ(removed.body["message"], "Contact deleted");
  EXPECT_EQ(client->send("DELETE", path, "", token).status, 404);
  EXPECT_TRUE(listed("?q=smith").empty());
}

TEST_F(ContactRoutes, AutocompleteLimitsDefaultToTenAndStopAtFifty) {
  for (int i = 0; i < 55; ++i) {
    auto created = client->json("POST", base() + "/contacts",
                                {{"firstName", "Bulk"}, {"lastName", std::to_string(100 + i)},
                                 {"email", "bulk" + std::to_string(i) + "@x.example"}},
                                token);
    ASSERT_EQ(created.status, 201) << created.raw;
  }
  const std::string path = base() + "/contacts/autocomplete?q=bulk";
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 10}, {"&limit=3", 3}, {"&limit=50", 50}, {"&limit=500", 50}, {"&limit=0", 1}};
  for (const auto& [limit, count] : cases) {
    auto answer = client->send("GET", path + limit, "", token);
    ASSERT_EQ(answer.status, 200) << answer.raw;
    EXPECT_EQ(answer.data()["contacts"].size(), count) << limit;
  }
  auto first = client->send("GET", path + "&limit=1", "", token).data()["contacts"][0];
  EXPECT_EQ(first["email"], "bulk0@x.example");
  EXPECT_EQ(first["name"], "Bulk 100");
  EXPECT_EQ(listed("?q=bulk&limit=7").size(), 7u);
  EXPECT_EQ(client->send("GET", base() + "/contacts?limit=0", "", token).status, 400);
}

}  // namespace
}  // namespace quorvel::service
