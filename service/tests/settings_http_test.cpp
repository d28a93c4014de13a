#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/api_client.hpp"
#include "support/service_process.hpp"
#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

using nlohmann::json;
using testing::ApiClient;

constexpr const char* kPassword = "demo-pass-1";

struct Session {
  testing::TempDir dir;
  testing::ServiceProcess process{{"--data", dir.path().string(), "--seed-demo", "--demo-password",
                                   kPassword}};
  ApiClient client{process.port()};
  std::string token;
  std::string base;

  Session() {
    auto login = client.json("POST", "/api/mail/auth/login",
                             {{"email", "demo@quorvel.test"}, {"password", kPassword}});
    EXPECT_EQ(login.status, 200) << login.raw;
    token = login.data()["token"].get<std::string>();
    base = "/api/mail/mailboxes/" + login.data()["mailbox"]["_id"].get<std::string>();
  }

  json settings() {
    auto answer = client.send("GET", base + "/settings", "", token);
    EXPECT_EQ(answer.status, 200) << answer.raw;
    return answer.data()["settings"];
  }
};

TEST(SettingsHttp, RefusesAWrongFieldNamingItAndStoresNothingOfTheChange) {
  Session session;
  const std::vector<std::pair<std::string, json>> wrong = {
      {"undoSendSeconds", "20"},
      {"undoSendSeconds", 121},
      {"undoSendSeconds", -1},
      {"density", "tiny"},
      {"readingPane", true},
      {"conversationView", "yes"},
      {"buttonLabels", "words"},
      {"starsInUse", json::array({"yellow-star", "pink-heart"})},
      {"starsInUse", "yellow-star"},
      {"imagesMode", "never"},
      {"swipeLeft", "explode"},
      {"defaultTextStyle", {{"font", "Comic Sans"}}},
      {"defaultTextStyle", {{"color", "red"}}},
      {"defaultTextStyle", {{"color", "#12345g"}}},
      {"inboxType", "newest-first"},
      {"desktopNotifications", "all"},
      {"defaultReplyBehavior", "forward"},
      {"keyboardShortcutsEnabled", 1},
      {"language", "fr"},
  };
  for (const auto& [field, value] : wrong) {
    SCOPED_TRACE(field + " = " + value.dump());
    // A valid field beside the wrong one must not be stored either.
    auto answer = session.client.json("PUT", session.base + "/settings",
                                      {{"snippetsEnabled", false}, {field, value}}, session.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_NE(answer.errorMessage().find(field), std::string::npos) << answer.raw;
    EXPECT_EQ(session.settings()["snippetsEnabled"], true);
  }
}

TEST(SettingsHttp, StoresValidValuesAndKeepsUnknownFields) {
  Session session;
  json change = {
      {"undoSendSeconds", 20},
      {"density", "compact"},
      {"readingPane", "right"},
      {"starsInUse", json::array({"yellow-star", "orange-guillemet", "blue-info"})},
      {"defaultTextStyle", {{"font", "Georgia"}, {"size", "large"}, {"color", "#1A73e8"}}},
      {"inboxType", "multiple"},
      {"swipeLeft", nullptr},
      {"language", ""},
      {"somethingNew", {{"kept", true}}},
  };
  auto answer = session.client.json("PUT", session.base + "/settings", change, session.token);
  ASSERT_EQ(answer.status, 200) << answer.raw;
  auto stored = session.settings();
  for (const auto& [field, value] : change.items()) {
    if (value.is_null()) continue;
    EXPECT_EQ(stored[field], value) << field;
  }
}

TEST(SettingsHttp, RefusesALabelParentThatWouldMakeACycle) {
  Session session;
  auto create = [&](const std::string& name, const json& parent) {
    auto answer = session.client.json("POST", session.base + "/labels",
                                      {{"displayName", name}, {"parentSlug", parent}}, session.token);
    EXPECT_EQ(answer.status, 201) << answer.raw;
    return answer.data()["label"];
  };
  auto a = create("Cycle A", nullptr);
  auto b = create("Cycle B", a["slug"]);
  auto c = create("Cycle C", b["slug"]);

  const std::vector<std::pair<std::string, json>> cycles = {
      {"two labels", b["slug"]},
      {"three labels", c["slug"]},
  };
  for (const auto& [name, parent] : cycles) {
    SCOPED_TRACE(name);
    auto answer = session.client.json("PUT", session.base + "/labels/" + a["_id"].get<std::string>(),
                                      {{"parentSlug", parent}}, session.token);
    EXPECT_EQ(answer.status, 400) << answer.raw;
    EXPECT_EQ(answer.errorMessage(), "A label cannot be nested under one of its own sub-labels");
  }
  auto moved = session.client.json("PUT", session.base + "/labels/" + c["_id"].get<std::string>(),
                                   {{"parentSlug", a["slug"]}}, session.token);
  EXPECT_EQ(moved.status, 200) << moved.raw;
  auto labels = session.client.send("GET", session.base + "/labels", "", session.token);
  for (const auto& label : labels.data()["labels"]) {
    if (label["_id"] == a["_id"]) {
      EXPECT_TRUE(label["parentSlug"].is_null());
    }
  }
}

}  // namespace
}  // namespace quorvel::service
