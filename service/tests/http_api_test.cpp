#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

#include "common/time_format.hpp"
#include "support/api_client.hpp"
#include "support/sample_mail.hpp"
#include "support/service_process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

using testing::ApiClient;

constexpr const char* kPassword = "demo-pass-1";

// One row per route: the call that succeeds, then its typical failure.
struct Row {
  std::string method;
  std::string path;  // {m}, {id}, … are filled from `values`
  std::string body;
  int status;
  std::string capture;  // name under which data[capturePointer] is kept
  std::string capturePointer;
};

// One running service (demo mailboxes, test controls) shared by the tests here.
class HttpApi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testing::TempDir>();
    process_ = std::make_unique<testing::ServiceProcess>(
        std::vector<std::string>{"--data", dir_->path().string(), "--seed-demo", "--demo-password",
                                 kPassword, "--test-controls"});
  }
  static void TearDownTestSuite() {
    process_.reset();
    dir_.reset();
  }

  void SetUp() override {
    client = std::make_unique<ApiClient>(process_->port());
    auto login = client->json("POST", "/api/mail/auth/login",
                              {{"email", "demo@quorvel.test"}, {"password", kPassword}});
    ASSERT_EQ(login.status, 200) << login.raw;
    token = login.data()["token"];
    mailbox = login.data()["mailbox"]["_id"];
    auto other = client->json("POST", "/api/mail/auth/login",
                              {{"email", "demo2@quorvel.test"}, {"password", kPassword}});
    otherToken = other.data()["token"];
    otherMailbox = other.data()["mailbox"]["_id"];
  }

  std::string base() const { return "/api/mail/mailboxes/" + mailbox; }

  // Sends each row with the caller's token, checks its status and envelope and
  // keeps captured values for later rows ({name} in paths and bodies).
  void runRows(const std::vector<Row>& rows, std::map<std::string, std::string>& values);

  std::string deliver(const testing::SampleMail& mail, const std::string& folder = "") {
    nlohmann::json body = {{"to", "demo@quorvel.test"}, {"raw", mail.raw()}};
    if (!folder.empty()) body["folder"] = folder;
    auto answer = client->json("POST", "/__test/deliver", body);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.data()["id"];
  }

  static std::unique_ptr<testing::TempDir> dir_;
  static std::unique_ptr<testing::ServiceProcess> process_;
  std::unique_ptr<ApiClient> client;
  std::string token, mailbox, otherToken, otherMailbox;
};

std::unique_ptr<testing::TempDir> HttpApi::dir_;
std::unique_ptr<testing::ServiceProcess> HttpApi::process_;

// Percent-encodes one path segment as clients do.
std::string encode(const std::string& segment) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : segment) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string header(const httplib::Headers& headers, const char* name) {
  return httplib::detail::get_header_value(headers, name, 0, "");
}

TEST_F(HttpApi, EveryRouteAnswersAndFailsAsTheClientExpects) {
  testing::SampleMail mail;
  mail.subject = "Route table";
  mail.messageId = "route-table@example.org";
  std::map<std::string, std::string> values = {
      {"m", mailbox},
      {"id", encode(deliver(mail))},
      {"other", otherMailbox},
      {"later", timefmt::isoUtc(std::time(nullptr) + 86400)},
  };
  const std::vector<Row> rows = {
      {"GET", "/api/mail/mailboxes/{m}", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{other}", "", 403, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}", R"({"displayName":"Alex Renamed","signatureMode":"auto"})",
       200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}", R"({"signatureMode":"sometimes"})", 400, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/settings", "", 200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/settings", R"({"undoSendSeconds":5,"myOwnKey":[1]})", 200,
       "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/settings", "[1,2]", 400, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/folders", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/folders", R"({"name":"Route Folder"})", 201, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/folders", R"({"name":"Route Folder"})", 409, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/folders/route-folder", R"({"name":"Renamed Folder"})", 200,
       "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/folders/INBOX", R"({"name":"Nope"})", 400, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/messages?folder=INBOX&page=1&perPage=5", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/messages?folder=nowhere", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/message?id={id}&folder=INBOX&peek=1", "", 200, "thread",
       "/message/threadId"},
      {"GET", "/api/mail/mailboxes/{m}/message?id=missing", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/threads/{thread}", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/threads/none", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/message-by-ref?messageId=%3Croute-table%40example.org%3E",
       "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/message-by-ref?messageId=nothing", "", 404, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/read", R"({"read":true,"folder":"INBOX"})",
       200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/read", R"({"read":"yes"})", 400, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/star", R"({"starred":true})", 200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/star", R"({"variant":"red-bang"})", 200, "",
       ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/missing/star", R"({"starred":true})", 404, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/labels", R"({"slug":"important"})", 200, "",
       ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/labels", R"({"slug":"Not A Slug"})", 400, "",
       ""},
      {"DELETE", "/api/mail/mailboxes/{m}/messages/{id}/labels/important", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/messages/missing/labels/important", "", 404, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/move",
       R"({"folder":"Archive","sourceFolder":"INBOX"})", 200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/messages/{id}/move", R"({"folder":"starred"})", 400, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/snooze",
       R"({"awakenAtIso":"{later}","folder":"archive"})", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/snooze", R"({"awakenAtIso":"soon"})", 400, "",
       ""},
      {"GET", "/api/mail/mailboxes/{m}/snoozed", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/unsnooze", "{}", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/messages/{id}/unsnooze", "{}", 409, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/messages/{id}/raw", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/messages/missing/raw", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/changes", "", 200, "state", "/state"},
      {"GET", "/api/mail/mailboxes/{m}/changes?since={state}&limit=0", "", 400, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/search",
       R"({"q":"subject:\"route table\"","folder":"anywhere","limit":100})", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/search", R"({"q":"before:someday"})", 400, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/quota", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{other}/quota", "", 403, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/draft", R"({"subject":"Route draft","text":"x"})", 200,
       "draft", "/draftId"},
      {"POST", "/api/mail/mailboxes/{m}/draft", R"({"to":"nobody"})", 400, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/send",
       R"({"to":"demo2@quorvel.test","subject":"Route send","text":"hi"})", 200, "submission",
       "/submissionId"},
      {"POST", "/api/mail/mailboxes/{m}/send", R"({"subject":"no recipients"})", 400, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/submissions/{submission}/cancel", "{}", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/submissions/{submission}/cancel", "{}", 409, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/send-scheduled",
       R"({"to":"demo2@quorvel.test","subject":"Later","text":"x","sendAt":"{later}"})", 200, "",
       ""},
      {"POST", "/api/mail/mailboxes/{m}/send-scheduled",
       R"({"to":"demo2@quorvel.test","subject":"Later"})", 400, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/submissions", "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{other}/submissions", "", 403, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/attachments/blob_missing/download", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/labels", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/labels",
       R"({"displayName":"Route Label","color":{"bg":"#1a73e8","fg":"#0f172a"}})", 201, "label",
       "/label/_id"},
      {"POST", "/api/mail/mailboxes/{m}/labels", R"({"displayName":"Route Label"})", 409, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/labels/{label}",
       R"({"displayName":"Route Label 2","color":"#34a853"})", 200, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/labels/lbl_missing", R"({"displayName":"x"})", 404, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/labels/{label}", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/labels/{label}", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/identities", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/identities",
       R"({"email":"alex.alias@quorvel.test","name":"Alex A."})", 201, "identity", "/identity/id"},
      {"POST", "/api/mail/mailboxes/{m}/identities", R"({"email":"demo2@quorvel.test"})", 403, "",
       ""},
      {"PUT", "/api/mail/mailboxes/{m}/identities/{identity}", R"({"name":"Alex Alias"})", 200, "",
       ""},
      {"PUT", "/api/mail/mailboxes/{m}/identities/{identity}", R"({"email":"bad"})", 400, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/identities/{identity}", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/identities/{identity}", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/templates", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/templates", R"({"subject":"Weekly","html":"<p>Hi</p>"})",
       201, "template", "/template/id"},
      {"POST", "/api/mail/mailboxes/{m}/templates", R"({"subject":7})", 400, "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/templates/{template}", R"({"name":"Weekly note"})", 200, "",
       ""},
      {"PUT", "/api/mail/mailboxes/{m}/templates/tpl_missing", R"({"name":"x"})", 404, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/templates/{template}", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/templates/{template}", "", 404, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/messages/{id}?folder=INBOX", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/messages/missing", "", 404, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/folders/renamed-folder", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/folders/renamed-folder", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/nothing-here", "", 404, "", ""},
      {"PATCH", "/api/mail/mailboxes/{m}/settings", "{}", 405, "", ""},
  };
  runRows(rows, values);
  // The settings kept the unknown key and never the device's own record.
  auto settings = client->send("GET", base() + "/settings", "", token).data()["settings"];
  EXPECT_EQ(settings["undoSendSeconds"], 5);
  EXPECT_EQ(settings["myOwnKey"], nlohmann::json::array({1}));
  EXPECT_EQ(settings["pageSize"], 50);
  // Until its owner picks a language, a mailbox follows the system's.
  EXPECT_EQ(settings["language"], "");
}

void HttpApi::runRows(const std::vector<Row>& rows, std::map<std::string, std::string>& values) {
  for (const auto& row : rows) {
    std::string path = row.path;
    std::string body = row.body;
    for (const auto& [name, value] : values) {
      for (std::string* text : {&path, &body}) {
        for (auto at = text->find("{" + name + "}"); at != std::string::npos;
             at = text->find("{" + name + "}")) {
          text->replace(at, name.size() + 2, value);
        }
      }
    }
    auto answer = client->send(row.method, path, body, token);
    EXPECT_EQ(answer.status, row.status) << row.method << " " << path << " " << answer.raw;
    ASSERT_TRUE(answer.body.is_object() || row.path.find("/raw") != std::string::npos)
        << row.method << " " << path;
    if (answer.status < 300 && answer.body.is_object()) {
      EXPECT_EQ(answer.body["success"], true) << path;
    } else if (answer.body.is_object()) {
      EXPECT_EQ(answer.body["success"], false) << path;
      EXPECT_FALSE(answer.errorMessage().empty()) << path;
    }
    if (!row.capture.empty() && answer.status < 300) {
      const auto& captured = answer.data().at(nlohmann::json::json_pointer(row.capturePointer));
      values[row.capture] =
          captured.is_string() ? encode(captured.get<std::string>()) : captured.dump();
    }
  }
  // The settings kept the unknown key and never the device's own record.
  auto settings = client->send("GET", base() + "/settings", "", token).data()["settings"];
  EXPECT_EQ(settings["undoSendSeconds"], 5);
  EXPECT_EQ(settings["myOwnKey"], nlohmann::json::array({1}));
  EXPECT_EQ(settings["pageSize"], 50);
}

TEST_F(HttpApi, SideResourcesAnswerTheirRoutes) {
  testing::SampleMail asking;
  asking.from = "Second <demo2@quorvel.test>";
  asking.messageId = "asks-receipt@quorvel.test";
  asking.extraHeaders = "Disposition-Notification-To: demo2@quorvel.test\r\n";
  deliver(asking);
  std::map<std::string, std::string> values = {{"m", mailbox}, {"other", otherMailbox}};
  const std::vector<Row> rows = {
      {"GET", "/api/mail/mailboxes/{m}/blocklist", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/blocklist",
       R"({"blockType":"domain","value":"*@Spam.Example"})", 201, "block", "/block/_id"},
      {"POST", "/api/mail/mailboxes/{m}/blocklist",
       R"({"blockType":"domain","value":"spam.example"})", 409, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/blocklist",
       R"({"blockType":"email","value":"not an address"})", 400, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/blocklist", R"({"blockType":"ip","value":"1.2.3.4"})", 400,
       "", ""},
      {"DELETE", "/api/mail/blocklist/{block}", "", 200, "", ""},
      {"DELETE", "/api/mail/blocklist/{block}", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/remote-accounts", "", 200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/remote-accounts",
       R"({"name":"Work","email":"me@work.example","host":"imap.work.example","port":993,"protocol":"imap","security":"ssl","username":"me","password":"s3cret-pass","leaveOnServer":true,"enabled":true})",
       201, "account", "/account/id"},
      {"POST", "/api/mail/mailboxes/{m}/remote-accounts",
       R"({"email":"me@work.example","host":"imap.work.example","port":70000,"password":"x"})", 400,
       "", ""},
      {"PUT", "/api/mail/mailboxes/{m}/remote-accounts/{account}", R"({"enabled":false})", 200, "",
       ""},
      {"PUT", "/api/mail/mailboxes/{m}/remote-accounts/rma_missing", R"({"enabled":false})", 404,
       "", ""},
      {"POST", "/api/mail/mailboxes/{m}/remote-accounts/{account}/poll", "{}", 501, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/remote-accounts/{account}", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/remote-accounts/{account}", "", 404, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/calendars", "", 200, "calendar", "/calendars/0/id"},
      {"GET", "/api/mail/mailboxes/{other}/calendars", "", 403, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/calendars/{calendar}/events",
       R"({"title":"Standup","start":"2030-01-07T09:00:00","durationMinutes":15,"timeZone":"Etc/UTC","participants":[{"email":"demo2@quorvel.test"}],"sendInvites":true})",
       201, "event", "/event/id"},
      {"POST", "/api/mail/mailboxes/{m}/calendars/{calendar}/events",
       R"({"start":"2030-01-07T09:00:00"})", 400, "", ""},
      {"GET",
       "/api/mail/mailboxes/{m}/calendars/{calendar}/"
       "events?rangeStart=2030-01-06T00%3A00%3A00Z&rangeEnd=2030-01-08T23%3A59%3A59Z",
       "", 200, "", ""},
      {"GET", "/api/mail/mailboxes/{m}/calendars/cal_missing/events", "", 404, "", ""},
      {"PATCH", "/api/mail/mailboxes/{m}/calendars/{calendar}/events/{event}",
       R"({"title":"Daily standup"})", 200, "", ""},
      {"PATCH", "/api/mail/mailboxes/{m}/calendars/{calendar}/events/evt_missing",
       R"({"title":"x"})", 404, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/calendars/{calendar}/events/{event}", "", 200, "", ""},
      {"DELETE", "/api/mail/mailboxes/{m}/calendars/{calendar}/events/{event}", "", 404, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/calendar-rsvp",
       R"({"uid":"abc@example.org","summary":"Party","start":"2030-02-01","isAllDay":true,"organizerEmail":"demo2@quorvel.test","partstat":"TENTATIVE"})",
       200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/calendar-rsvp",
       R"({"uid":"abc@example.org","organizerEmail":"demo2@quorvel.test","partstat":"MAYBE"})", 400,
       "", ""},
      {"POST", "/api/mail/mailboxes/{m}/mdn/send",
       R"({"originalMessageId":"<asks-receipt@quorvel.test>","dispositionNotificationTo":"demo2@quorvel.test","originalSubject":"Hello"})",
       200, "", ""},
      {"POST", "/api/mail/mailboxes/{m}/mdn/send",
       R"({"originalMessageId":"<nobody@x>","dispositionNotificationTo":"demo2@quorvel.test"})",
       404, "", ""},
  };
  runRows(rows, values);
  // The password of a remote account never comes back.
  auto accounts = client->send("GET", base() + "/remote-accounts", "", token);
  EXPECT_EQ(accounts.raw.find("s3cret-pass"), std::string::npos);
  auto other =
      client->json("POST", "/api/mail/mailboxes/" + otherMailbox + "/search",
                   {{"q", "subject:\"Tentative: Party\""}, {"folder", "INBOX"}}, otherToken);
  EXPECT_EQ(other.data()["messages"].size(), 1u);
}

TEST_F(HttpApi, DelegatesReachOnlyWhatTheyWereGranted) {
  std::string otherBase = "/api/mail/mailboxes/" + otherMailbox;
  auto invited = client->json(
      "POST", base() + "/delegates",
      {{"delegateEmail", "DEMO2@quorvel.test"},
       {"permissions",
        {{"read", true}, {"send", false}, {"delete", false}, {"manageLabels", false}}}},
      token);
  ASSERT_EQ(invited.status, 201) << invited.raw;
  std::string id = invited.data()["delegate"]["_id"];
  EXPECT_EQ(invited.data()["delegate"]["status"], "pending");
  EXPECT_EQ(
      client->json("POST", base() + "/delegates", {{"delegateEmail", "demo2@quorvel.test"}}, token)
          .status,
      409);
  EXPECT_EQ(
      client->json("POST", base() + "/delegates", {{"delegateEmail", "demo@quorvel.test"}}, token)
          .status,
      400);

  // Until accepted the delegate reaches nothing; the owner cannot accept for it.
  EXPECT_EQ(client->send("GET", base() + "/folders", "", otherToken).status, 403);
  EXPECT_EQ(client->send("POST", "/api/mail/delegates/" + id + "/accept", "", token).status, 404);
  auto listed = client->send("GET", "/api/mail/me/delegated-mailboxes", "", otherToken).data();
  EXPECT_TRUE(listed["delegatedMailboxes"].empty());
  EXPECT_EQ(listed["invitations"].size(), 1u);
  EXPECT_EQ(client->send("POST", "/api/mail/delegates/" + id + "/accept", "", otherToken).status,
            200);

  listed = client->send("GET", "/api/mail/me/delegated-mailboxes", "", otherToken).data();
  ASSERT_EQ(listed["delegatedMailboxes"].size(), 1u);
  EXPECT_EQ(listed["delegatedMailboxes"][0]["fullAddress"], "demo@quorvel.test");
  EXPECT_EQ(listed["delegatedMailboxes"][0]["mailboxId"], mailbox);
  EXPECT_EQ(listed["delegatedMailboxes"][0]["delegateId"], id);

  // Read access only: reading works, sending, deleting and the owner's settings do not.
  EXPECT_EQ(client->send("GET", base() + "/folders", "", otherToken).status, 200);
  EXPECT_EQ(client->send("GET", base() + "/messages?folder=INBOX&perPage=1", "", otherToken).status,
            200);
  EXPECT_EQ(client
                ->json("POST", base() + "/send",
                       {{"to", "demo2@quorvel.test"}, {"subject", "x"}, {"text", "x"}}, otherToken)
                .status,
            403);
  EXPECT_EQ(client->send("DELETE", base() + "/messages/anything", "", otherToken).status, 403);
  EXPECT_EQ(client->json("PUT", base() + "/settings", {{"language", "de"}}, otherToken).status,
            403);
  EXPECT_EQ(client->send("GET", base() + "/delegates", "", otherToken).status, 403);
  // The owner is never a delegate of the other mailbox by this grant.
  EXPECT_EQ(client->send("GET", otherBase + "/folders", "", token).status, 403);

  auto revoked = client->send("POST", "/api/mail/delegates/" + id + "/revoke", "", token);
  EXPECT_EQ(revoked.status, 200);
  EXPECT_EQ(client->send("GET", base() + "/folders", "", otherToken).status, 403);
  EXPECT_EQ(client->send("POST", "/api/mail/delegates/" + id + "/revoke", "", token).status, 409);
  auto all = client->send("GET", base() + "/delegates", "", token).data();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["status"], "revoked");
}

TEST_F(HttpApi, BadRequestsChangeNothing) {
  auto before = client->send("GET", base() + "/settings", "", token).data();
  for (const char* body : {"{not json", "{\"language\": }", "\"text\"", "[]"}) {
    auto answer = client->send("PUT", base() + "/settings", body, token);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_FALSE(answer.errorMessage().empty());
  }
  EXPECT_EQ(client->send("GET", base() + "/settings", "", token).data(), before);
  EXPECT_EQ(client->send("PUT", base() + "/settings", "{oops", token).errorMessage(),
            "Malformed JSON in the request body");

  auto folders = client->send("GET", base() + "/folders", "", token).data();
  EXPECT_EQ(client->send("POST", base() + "/folders", "{\"name\": 5}", token).status, 400);
  EXPECT_EQ(client->send("POST", base() + "/folders", "{}", token).errorMessage(),
            "Missing field: name");
  EXPECT_EQ(client->send("GET", base() + "/folders", "", token).data(), folders);
}

TEST_F(HttpApi, TokensAreCheckedOnEveryMailboxRoute) {
  struct Case {
    std::string token;
    int status;
    std::string message;
  };
  std::string tampered = token;
  tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'a' ? 'b' : 'a';
  const std::vector<Case> cases = {
      {"", 401, "Invalid token"},
      {"not.a.token", 401, "Invalid token"},
      {tampered, 401, "Invalid token"},
      {otherToken, 403, "Access denied to this mailbox"},
      {token, 200, ""},
  };
  for (const auto& testCase : cases) {
    auto answer = client->send("GET", base() + "/folders", "", testCase.token);
    EXPECT_EQ(answer.status, testCase.status) << testCase.token;
    EXPECT_EQ(answer.errorMessage(), testCase.message);
  }
  auto wrongScheme =
      client->send("GET", base() + "/folders", "", "", {{"Authorization", "Basic " + token}});
  EXPECT_EQ(wrongScheme.status, 401);
}

TEST_F(HttpApi, SendingReachesTheOtherMailboxAfterTheHold) {
  auto sent = client->json("POST", base() + "/send",
                           {{"to", "\"Second\" <demo2@quorvel.test>"},
                            {"subject", "Across mailboxes"},
                            {"html", "<p>Hello there</p>"}},
                           token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  EXPECT_EQ(sent.body["message"], "Email sent");
  int hold = sent.data()["undoSeconds"];
  auto search = [&] {
    return client
        ->json("POST", "/api/mail/mailboxes/" + otherMailbox + "/search",
               {{"q", "subject:\"Across mailboxes\""}, {"folder", "INBOX"}}, otherToken)
        .data()["messages"];
  };
  EXPECT_TRUE(search().empty());
  auto now = client->json("POST", "/__test/clock", {{"advanceSeconds", hold}});
  EXPECT_EQ(now.status, 200);
  ASSERT_EQ(search().size(), 1u);
  EXPECT_EQ(search()[0]["folder"], "INBOX");
}

TEST_F(HttpApi, AReplyCarriesItsThreadingHeadersAndJoinsTheConversation) {
  testing::SampleMail original;
  original.from = "Second <demo2@quorvel.test>";
  original.cc = "carol@example.org";
  original.subject = "Threaded question";
  original.messageId = "q3@threads.test";
  original.inReplyTo = "q2@threads.test";
  original.references = "<q1@threads.test> <q2@threads.test>";
  std::string received = deliver(original);
  auto detail =
      client->send("GET", base() + "/message?id=" + encode(received), "", token).data()["message"];
  std::string conversation = detail["threadId"];

  // The answered id given twice and in the middle of the chain ends up last, once.
  auto sent = client->json("POST", base() + "/send",
                           {{"to", "demo2@quorvel.test"},
                            {"subject", "Re: Threaded question"},
                            {"html", "<p>Answer</p>"},
                            {"inReplyTo", "q3@threads.test"},
                            {"references",
                             "<q1@threads.test> <q3@threads.test> <q2@threads.test> "
                             "<q1@threads.test>"}},
                           token);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  client->json("POST", "/__test/clock", {{"advanceSeconds", sent.data()["undoSeconds"]}});

  auto found =
      client
          ->json("POST", "/api/mail/mailboxes/" + otherMailbox + "/search",
                 {{"q", "subject:\"Re: Threaded question\""}, {"folder", "INBOX"}}, otherToken)
          .data()["messages"];
  ASSERT_EQ(found.size(), 1u);
  auto raw = client->send(
      "GET",
      "/api/mail/mailboxes/" + otherMailbox + "/messages/" + encode(found[0]["filename"]) + "/raw",
      "", otherToken);
  ASSERT_EQ(raw.status, 200);
  auto headerLine = [&](const std::string& name) {
    auto at = raw.raw.find("\n" + name + ": ");
    if (at == std::string::npos) return std::string();
    at += name.size() + 3;
    return raw.raw.substr(at, raw.raw.find_first_of("\r\n", at) - at);
  };
  EXPECT_EQ(headerLine("In-Reply-To"), "<q3@threads.test>") << raw.raw;
  EXPECT_EQ(headerLine("References"), "<q1@threads.test> <q2@threads.test> <q3@threads.test>")
      << raw.raw;
  EXPECT_EQ(found[0]["threadId"], "q1@threads.test");

  auto sentCopies =
      client
          ->json("POST", base() + "/search",
                 {{"q", "subject:\"Re: Threaded question\""}, {"folder", "Sent"}}, token)
          .data()["messages"];
  ASSERT_EQ(sentCopies.size(), 1u);
  EXPECT_EQ(sentCopies[0]["threadId"], conversation);
  EXPECT_EQ(sentCopies[0]["inReplyTo"], "<q3@threads.test>");
}

TEST_F(HttpApi, UploadedAttachmentsTravelWithTheMessage) {
  httplib::MultipartFormDataItems items = {
      {"file", std::string("col1,col2\n1,2\n"), "Zahlen – März.csv", "text/csv"}};
  httplib::Headers headers = {{"Authorization", "Bearer " + token}};
  auto upload = client->raw().Post((base() + "/attachments").c_str(), headers, items);
  ASSERT_TRUE(upload);
  ASSERT_EQ(upload->status, 201) << upload->body;
  auto blob = nlohmann::json::parse(upload->body)["data"];
  EXPECT_EQ(blob["size"], 14);
  EXPECT_EQ(blob["type"], "text/csv");

  auto download = client->raw().Get(
      (base() + "/attachments/" + blob["blobId"].get<std::string>() + "/download").c_str(),
      headers);
  ASSERT_TRUE(download);
  EXPECT_EQ(download->body, "col1,col2\n1,2\n");
  EXPECT_EQ(download->get_header_value("Content-Type"), "text/csv");
  EXPECT_NE(download->get_header_value("Content-Disposition").find("filename*=UTF-8''Zahlen"),
            std::string::npos);

  auto draft =
      client->json("POST", base() + "/draft",
                   {{"subject", "With file"},
                    {"attachments", {{{"blobId", blob["blobId"]}, {"name", "numbers.csv"}}}}},
                   token);
  ASSERT_EQ(draft.status, 200);
  auto message =
      client->send("GET", base() + "/message?id=" + encode(draft.data()["draftId"]), "", token)
          .data()["message"];
  ASSERT_EQ(message["attachments"].size(), 1u);
  auto part =
      client->raw().Get((base() + "/attachments/" + encode(message["attachments"][0]["blobId"]) +
                         "/download?name=x.csv")
                            .c_str(),
                        headers);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->body, "col1,col2\n1,2\n");
  EXPECT_NE(part->get_header_value("Content-Disposition").find("x.csv"), std::string::npos);

  auto notMultipart = client->send("POST", base() + "/attachments", "{}", token);
  EXPECT_EQ(notMultipart.status, 400);
}

TEST_F(HttpApi, CorsAnswersOnlyTheAppAndLocalOrigins) {
  for (const char* origin :
       {"quorvel://localhost", "http://localhost:5173", "http://127.0.0.1:9", "http://localhost"}) {
    auto answer = client->send("GET", base() + "/folders", "", token, {{"Origin", origin}});
    EXPECT_EQ(answer.status, 200) << origin;
    EXPECT_EQ(header(answer.headers, "Access-Control-Allow-Origin"), std::string(origin));
    // Error answers carry the header too, exactly once, so the page can read them.
    auto missing =
        client->send("GET", base() + "/message?id=none", "", token, {{"Origin", origin}});
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.headers.count("Access-Control-Allow-Origin"), 1u) << origin;
    auto preflight = client->send("OPTIONS", base() + "/messages/x/read", "", "",
                                  {{"Origin", origin}, {"Access-Control-Request-Method", "PUT"}});
    EXPECT_EQ(preflight.status, 204) << origin;
    std::string allowedHeaders = header(preflight.headers, "Access-Control-Allow-Headers");
    for (const char* header :
         {"Authorization", "Content-Type", "X-CSRF-Token", "Accept-Language"}) {
      EXPECT_NE(allowedHeaders.find(header), std::string::npos) << header;
    }
    EXPECT_NE(header(preflight.headers, "Access-Control-Allow-Methods").find("PUT"),
              std::string::npos);
  }
  for (const char* origin : {"http://evil.example", "http://localhost.evil.example",
                             "https://localhost:5173", "null", "quorvel://localhost.evil"}) {
    auto answer = client->send("GET", base() + "/folders", "", token, {{"Origin", origin}});
    EXPECT_EQ(answer.status, 403) << origin;
    EXPECT_FALSE(answer.headers.count("Access-Control-Allow-Origin")) << origin;
    auto preflight = client->send("OPTIONS", base() + "/folders", "", "", {{"Origin", origin}});
    EXPECT_EQ(preflight.status, 403) << origin;
    EXPECT_FALSE(preflight.headers.count("Access-Control-Allow-Origin")) << origin;
  }
}

TEST_F(HttpApi, RepeatedFailedSignInsAreRateLimited) {
  auto attempt = [&](const char* password) {
    return client->json("POST", "/api/mail/auth/login",
                        {{"email", "demo2@quorvel.test"}, {"password", password}});
  };
  for (int i = 0; i < 5; ++i) {
    auto answer = attempt("wrong");
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.errorMessage(), "Invalid email or password");
  }
  auto limited = attempt(kPassword);
  EXPECT_EQ(limited.status, 429);
  EXPECT_NE(limited.errorMessage().find("login attempt"), std::string::npos);
  // Another address from the same client is not affected.
  EXPECT_EQ(client
                ->json("POST", "/api/mail/auth/login",
                       {{"email", "demo@quorvel.test"}, {"password", kPassword}})
                .status,
            200);
  client->json("POST", "/__test/clock", {{"advanceSeconds", 15 * 60}});
  EXPECT_EQ(attempt(kPassword).status, 200);

  EXPECT_EQ(client->json("POST", "/api/mail/auth/login", {{"email", "demo@quorvel.test"}}).status,
            400);
}

TEST_F(HttpApi, FaultRulesFailMatchingRequestsUntilUsedUpOrCleared) {
  std::string path = base() + "/folders";
  auto rule =
      client->json("POST", "/__test/faults",
                   {{"method", "GET"}, {"pathPrefix", path}, {"status", 503}, {"times", 2}});
  ASSERT_EQ(rule.status, 201) << rule.raw;
  EXPECT_EQ(client->send("GET", path, "", token).status, 503);
  EXPECT_EQ(client->send("POST", path, R"({"name":"Fault Folder"})", token).status, 201);
  EXPECT_EQ(client->send("GET", path, "", token).status, 503);
  EXPECT_EQ(client->send("GET", path, "", token).status, 200);

  client->json("POST", "/__test/faults",
               {{"method", "GET"},
                {"pathPrefix", "/api/mail/mailboxes/"},
                {"status", 401},
                {"message", "Token expired"}});
  auto expired = client->send("GET", path, "", token);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.errorMessage(), "Token expired");
  EXPECT_EQ(client->send("DELETE", "/__test/faults", "", "").status, 200);
  EXPECT_EQ(client->send("GET", path, "", token).status, 200);

  client->json("POST", "/__test/faults", {{"pathPrefix", path}, {"delayMs", 300}, {"times", 1}});
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client->send("GET", path, "", token).status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(300));

  EXPECT_EQ(client->json("POST", "/__test/faults", {{"pathPrefix", path}}).status, 400);
  EXPECT_EQ(
      client->json("POST", "/__test/deliver", {{"to", "nobody@quorvel.test"}, {"raw", "x"}}).status,
      404);
  EXPECT_EQ(client->json("POST", "/__test/clock", {{"advanceSeconds", -5}}).status, 400);
}

// The summary of the message with this subject in a folder, or null.
nlohmann::json findBySubject(ApiClient& client, const std::string& base, const std::string& token,
                             const std::string& folder, const std::string& subject) {
  auto list = client.send("GET", base + "/messages?folder=" + folder + "&perPage=1000", "", token);
  for (const auto& message : list.data()["messages"]) {
    if (message["subject"] == subject) return message;
  }
  return nullptr;
}

TEST_F(HttpApi, TheImportantFolderListsLabelledMailNewestFirstOutsideTrashAndSpam) {
  auto make = [&](const std::string& subject, const std::string& folder, bool important) {
    testing::SampleMail mail;
    mail.subject = subject;
    mail.messageId = subject + "@important.test";
    std::string id = deliver(mail, folder);
    if (important) {
      auto applied = client->json("POST", base() + "/messages/" + encode(id) + "/labels",
                                  {{"slug", "important"}}, token);
      EXPECT_EQ(applied.status, 200) << applied.raw;
    }
    return id;
  };
  std::string older = make("imp-older", "", true);
  std::string newer = make("imp-newer", "Archive", true);
  std::string trashed = make("imp-trashed", "Trash", true);
  std::string spam = make("imp-spam", "Junk", true);
  std::string plain = make("imp-plain", "", false);

  auto page = [&](int number, int perPage) {
    return client->send("GET",
                        base() + "/messages?folder=important&page=" + std::to_string(number) +
                            "&perPage=" + std::to_string(perPage),
                        "", token);
  };
  auto all = page(1, 200);
  ASSERT_EQ(all.status, 200) << all.raw;
  std::vector<std::string> listed;
  for (const auto& message : all.data()["messages"]) listed.push_back(message["filename"]);
  auto position = [&](const std::string& id) { return std::find(listed.begin(), listed.end(), id); };
  ASSERT_NE(position(older), listed.end());
  ASSERT_NE(position(newer), listed.end());
  EXPECT_LT(position(newer), position(older));
  for (const auto& id : {trashed, spam, plain}) EXPECT_EQ(position(id), listed.end()) << id;

  auto first = page(1, 1);
  ASSERT_EQ(first.status, 200) << first.raw;
  EXPECT_EQ(first.data()["messages"].size(), 1u);
  EXPECT_EQ(first.data()["pagination"]["total"], listed.size());
  EXPECT_EQ(first.data()["pagination"]["hasMore"], listed.size() > 1);
  EXPECT_EQ(first.data()["messages"][0]["filename"], listed.front());

  // Users cannot take the name for a folder of their own.
  EXPECT_EQ(client->json("POST", base() + "/folders", {{"name", "Important"}}, token).status, 409);
}

TEST_F(HttpApi, NewMailOfAMutedConversationIsFiledIntoTheArchive) {
  testing::SampleMail original;
  original.from = "Second <demo2@quorvel.test>";
  original.subject = "Noisy thread";
  original.messageId = "noisy-1@mute.test";
  std::string first = deliver(original);
  auto muted = client->json("POST", base() + "/messages/" + encode(first) + "/labels",
                            {{"slug", "muted"}}, token);
  ASSERT_EQ(muted.status, 200) << muted.raw;

  auto foundIn = [&](const std::string& subject, const std::string& folder) {
    return client
        ->json("POST", base() + "/search", {{"q", "subject:\"" + subject + "\""}, {"folder", folder}},
               token)
        .data()["messages"];
  };

  // Delivered by the test control: an answer to the muted message.
  testing::SampleMail answer = original;
  answer.subject = "Re: Noisy thread delivered";
  answer.messageId = "noisy-2@mute.test";
  answer.inReplyTo = "noisy-1@mute.test";
  deliver(answer);
  auto archived = foundIn(answer.subject, "Archive");
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_TRUE(foundIn(answer.subject, "INBOX").empty());
  EXPECT_NE(std::find(archived[0]["labelSlugs"].begin(), archived[0]["labelSlugs"].end(), "muted"),
            archived[0]["labelSlugs"].end())
      << archived[0].dump();

  // Sent from the other mailbox of this service.
  auto sent = client->json("POST", "/api/mail/mailboxes/" + otherMailbox + "/send",
                           {{"to", "demo@quorvel.test"},
                            {"subject", "Re: Noisy thread sent"},
                            {"html", "<p>More noise</p>"},
                            {"inReplyTo", "noisy-1@mute.test"}},
                           otherToken);
  ASSERT_EQ(sent.status, 200) << sent.raw;
  client->json("POST", "/__test/clock", {{"advanceSeconds", sent.data()["undoSeconds"]}});
  EXPECT_EQ(foundIn("Re: Noisy thread sent", "Archive").size(), 1u);
  EXPECT_TRUE(foundIn("Re: Noisy thread sent", "INBOX").empty());

  // Mail of other conversations, and a delivery into a named folder, are left alone.
  testing::SampleMail unrelated;
  unrelated.subject = "Quiet thread";
  unrelated.messageId = "quiet-1@mute.test";
  deliver(unrelated);
  EXPECT_EQ(foundIn("Quiet thread", "INBOX").size(), 1u);
  testing::SampleMail named = answer;
  named.subject = "Re: Noisy thread named";
  named.messageId = "noisy-3@mute.test";
  deliver(named, "INBOX");
  EXPECT_EQ(foundIn(named.subject, "INBOX").size(), 1u);
}

TEST_F(HttpApi, StarsKeepTheirVariantUntilTheStarGoes) {
  testing::SampleMail mail;
  mail.subject = "Star variants";
  std::string id = encode(deliver(mail));
  auto star = [&](const std::string& body) {
    auto answer = client->send("PUT", base() + "/messages/" + id + "/star", body, token);
    EXPECT_EQ(answer.status, 200) << body << " " << answer.raw;
    if (answer.data().contains("newFilename")) id = encode(answer.data()["newFilename"]);
    return findBySubject(*client, base(), token, "INBOX", "Star variants");
  };
  struct Step {
    std::string body;
    bool flagged;
    std::string variant;  // "" when the summary carries none
  };
  const std::vector<Step> steps = {
      {R"({"variant":"red-star"})", true, "red-star"},
      {R"({"variant":"blue-info"})", true, "blue-info"},
      {R"({"starred":true})", true, "blue-info"},
      {R"({"starred":false})", false, ""},
      {R"({"starred":true})", true, ""},
      {R"({"variant":null})", false, ""},
      {R"({"variant":"green-check"})", true, "green-check"},
      {R"({"variant":""})", false, ""},
  };
  for (const auto& step : steps) {
    auto summary = star(step.body);
    ASSERT_TRUE(summary.is_object()) << step.body;
    EXPECT_EQ(summary["flags"]["flagged"], step.flagged) << step.body;
    EXPECT_EQ(summary.value("starVariant", std::string()), step.variant) << step.body;
  }
  EXPECT_EQ(client->send("PUT", base() + "/messages/" + id + "/star", "{}", token).status, 400);
}

TEST_F(HttpApi, SnoozedMailComesBackByHandOrWhenItsTimeComes) {
  testing::SampleMail byHand;
  byHand.subject = "Snoozed by hand";
  std::string handId = encode(deliver(byHand));
  auto now = client->json("GET", "/__test/clock", nullptr).data()["now"].get<std::string>();
  auto nowSeconds = *timefmt::parseIso8601Millis(now) / 1000;
  std::string farAway = timefmt::isoUtc(nowSeconds + 10LL * 365 * 86400);
  auto snoozed =
      client->send("POST", base() + "/messages/" + handId + "/snooze",
                   nlohmann::json{{"awakenAtIso", farAway}, {"folder", "inbox"}}.dump(), token);
  ASSERT_EQ(snoozed.status, 200) << snoozed.raw;
  EXPECT_TRUE(findBySubject(*client, base(), token, "INBOX", "Snoozed by hand").is_null());
  auto unsnoozed = client->send("POST", base() + "/messages/" + handId + "/unsnooze", "{}", token);
  ASSERT_EQ(unsnoozed.status, 200) << unsnoozed.raw;
  EXPECT_EQ(unsnoozed.data()["folder"], "INBOX");
  EXPECT_TRUE(findBySubject(*client, base(), token, "INBOX", "Snoozed by hand").is_object());
  EXPECT_TRUE(findBySubject(*client, base(), token, "Snoozed", "Snoozed by hand").is_null());

  // A read message snoozed for an hour wakes unread in the Inbox when the clock passes the hour,
  // and the change feed tells a client that keeps the whole mailbox.
  testing::SampleMail byClock;
  byClock.subject = "Snoozed by the clock";
  std::string clockId = encode(deliver(byClock));
  auto read =
      client->send("PUT", base() + "/messages/" + clockId + "/read", R"({"read":true})", token);
  ASSERT_EQ(read.status, 200) << read.raw;
  if (read.data().contains("newFilename")) clockId = encode(read.data()["newFilename"]);
  std::string inAnHour = timefmt::isoUtc(nowSeconds + 3600);
  ASSERT_EQ(client
                ->send("POST", base() + "/messages/" + clockId + "/snooze",
                       nlohmann::json{{"awakenAtIso", inAnHour}}.dump(), token)
                .status,
            200);
  auto state = client->send("GET", base() + "/changes", "", token).data()["state"];
  ASSERT_EQ(client->json("POST", "/__test/clock", {{"advanceSeconds", 1800}}).status, 200);
  EXPECT_TRUE(findBySubject(*client, base(), token, "INBOX", "Snoozed by the clock").is_null());
  ASSERT_EQ(client->json("POST", "/__test/clock", {{"advanceSeconds", 1801}}).status, 200);
  auto woken = findBySubject(*client, base(), token, "INBOX", "Snoozed by the clock");
  ASSERT_TRUE(woken.is_object());
  EXPECT_EQ(woken["flags"]["seen"], false);
  auto changes = client->send(
      "GET",
      base() +
          "/changes?since=" + encode(state.is_string() ? state.get<std::string>() : state.dump()),
      "", token);
  ASSERT_EQ(changes.status, 200) << changes.raw;
  EXPECT_NE(changes.raw.find(woken["filename"].get<std::string>()), std::string::npos)
      << changes.raw;
  // The Inbox's hand-brought message is still there: waking touched only what was due.
  EXPECT_TRUE(findBySubject(*client, base(), token, "INBOX", "Snoozed by hand").is_object());
}

}  // namespace
}  // namespace quorvel::service
