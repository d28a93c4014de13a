#include "app/mailbox_seeder.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace quorvel::service {
namespace {

// A small mailbox in the shape the demo generator produces.
app::SeedMailboxInput fixtureMailbox(const std::string& address, std::int64_t now) {
  app::SeedMailboxInput mailbox;
  mailbox.address = address;
  mailbox.displayName = "Fixture Person";
  mailbox.customFolders = {"Projects", "Projects/Website"};
  mailbox.labels = {{"work", "Work", "#1a73e8"}, {"Bad Slug!", "Travel plans", ""}};
  auto raw = [](int n, const std::string& references = "") {
    std::string out = "From: Sender " + std::to_string(n) + " <s" + std::to_string(n) +
                      "@example.org>\r\nTo: fixture@quorvel.test\r\nSubject: Message " +
                      std::to_string(n) + "\r\nMessage-ID: <m" + std::to_string(n) +
                      "@example.org>\r\n";
    if (!references.empty()) out += "References: " + references + "\r\n";
    return out + "\r\nBody " + std::to_string(n) + "\r\n";
  };
  mailbox.messages.push_back({"INBOX",
                              raw(1),
                              false,
                              true,
                              false,
                              false,
                              {"work", "important"},
                              now - 300,
                              std::nullopt,
                              std::nullopt});
  mailbox.messages.push_back({"INBOX",
                              raw(2, "<m1@example.org>"),
                              true,
                              false,
                              false,
                              false,
                              {},
                              now - 200,
                              std::nullopt,
                              std::nullopt});
  mailbox.messages.push_back({"Projects/Website",
                              raw(3),
                              true,
                              false,
                              false,
                              false,
                              {},
                              now - 100,
                              std::nullopt,
                              std::nullopt});
  mailbox.messages.push_back(
      {"snoozed", raw(4), true, false, false, false, {}, now - 50, std::nullopt, now + 3600});
  mailbox.messages.push_back(
      {"Trash", raw(5), true, false, false, false, {}, now - 40, now - 30, std::nullopt});
  mailbox.messages.push_back({"INBOX",
                              "",
                              false,
                              false,
                              false,
                              false,
                              {},
                              now,
                              std::nullopt,
                              std::nullopt});  // unreadable:
                                               // skipped
  mailbox.scheduled.push_back({raw(6), now + 7200});
  return mailbox;
}

TEST(MailboxSeeder, FillsNewMailboxesAndLeavesExistingOnesAlone) {
  testing::TempDir dir;
  app::ServiceContext service(dir.path(), {}, auth::HashCost::minimal());
  std::int64_t now = service.clock.nowSeconds();
  auto created = app::seedMailboxes(service, {fixtureMailbox("fixture@quorvel.test", now)}, "pw-1");
  ASSERT_EQ(created, std::vector<std::string>{"fixture@quorvel.test"});
  std::string id = service.accounts.login("fixture@quorvel.test", "pw-1", "t")["mailbox"]["_id"];

  auto folders = service.folders.listFolders(id)["folders"];
  std::map<std::string, std::int64_t> totals;
  for (const auto& folder : folders) totals[folder["path"]] = folder["total"];
  EXPECT_EQ(totals["INBOX"], 2);
  EXPECT_EQ(totals["Trash"], 1);
  EXPECT_EQ(totals["Projects/Website"], 1);
  EXPECT_EQ(totals.count("Projects"), 1u);
  EXPECT_EQ(totals.count("snoozed"), 0u);  // only reachable as the virtual folder

  auto inbox = service.reader.listMessages(id, "inbox", 1, 50)["messages"];
  EXPECT_EQ(inbox[0]["subject"], "Message 2");  // newest first
  EXPECT_EQ(inbox[0]["threadId"], inbox[1]["threadId"]);
  EXPECT_EQ(inbox[1]["labelSlugs"], nlohmann::json::array({"important", "work"}));
  EXPECT_EQ(service.reader.listMessages(id, "snoozed", 1, 50)["messages"].size(), 1u);
  EXPECT_EQ(service.reader.listMessages(id, "projectswebsite", 1, 50)["messages"].size(), 1u);
  EXPECT_EQ(service.sending.listScheduled(id).size(), 1u);

  // Seeding again creates nothing and keeps the password.
  EXPECT_TRUE(
      app::seedMailboxes(service, {fixtureMailbox("fixture@quorvel.test", now)}, "other").empty());
  EXPECT_NO_THROW(service.accounts.login("fixture@quorvel.test", "pw-1", "t"));
  EXPECT_EQ(app::missingMailboxes(service, {"fixture@quorvel.test", "new@quorvel.test"}),
            std::vector<std::string>{"new@quorvel.test"});
}

}  // namespace
}  // namespace quorvel::service
