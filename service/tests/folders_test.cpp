#include <gtest/gtest.h>

#include "common/api_error.hpp"
#include "support/service_fixture.hpp"

namespace quorvel::service {
namespace {

class Folders : public testing::ServiceFixture {
 protected:
  std::map<std::string, std::int64_t> totals() {
    std::map<std::string, std::int64_t> out;
    auto listed = service->folders.listFolders(ann);
    for (const auto& folder : listed["folders"]) {
      out[folder["path"]] = folder["total"];
    }
    return out;
  }
};

TEST_F(Folders, NestedFoldersAreFoundByPathSlugOrOwnNameAndCarryTheirMail) {
  service->folders.createFolder(ann, "Projects / Website");
  EXPECT_EQ(totals().count("Projects"), 1u);  // the parent came with it
  testing::SampleMail mail;
  std::string id = deliver(ann, mail.raw());
  for (const char* name : {"Projects/Website", "projectswebsite", "website", "WEBSITE"}) {
    service->actions.move(ann, id, name);
    EXPECT_EQ(totals()["Projects/Website"], 1) << name;
  }

  service->folders.renameFolder(ann, "Website", "Site");
  auto after = totals();
  EXPECT_EQ(after.count("Projects/Website"), 0u);
  EXPECT_EQ(after["Projects/Site"], 1);
  EXPECT_EQ(service->reader.getMessage(ann, id, true)["message"]["folder"], "Projects/Site");

  service->folders.createFolder(ann, "Other/Site");
  EXPECT_THROW(service->actions.move(ann, id, "site"), ApiError);  // two folders answer to it

  service->folders.deleteFolder(ann, "projects");
  after = totals();
  EXPECT_EQ(after.count("Projects"), 0u);
  EXPECT_EQ(after.count("Projects/Site"), 0u);
  EXPECT_EQ(after["Trash"], 1);
  EXPECT_TRUE(folderPage(ann, "Trash")["messages"][0].contains("trashedAt"));
}

TEST_F(Folders, SystemAndDuplicateNamesAreRefused) {
  service->folders.createFolder(ann, "Receipts");
  for (const char* name :
       {"Receipts", "receipts", "INBOX", "spam", "Starred", "Trash/Sub", " / "}) {
    EXPECT_THROW(service->folders.createFolder(ann, name), ApiError) << name;
  }
  EXPECT_THROW(service->folders.renameFolder(ann, "INBOX", "Mine"), ApiError);
  EXPECT_THROW(service->folders.deleteFolder(ann, "Sent"), ApiError);
  EXPECT_THROW(service->folders.renameFolder(ann, "Receipts", "Receipts/Inner"), ApiError);
  service->folders.renameFolder(ann, "receipts", "RECEIPTS");  // a change of case is a rename
  EXPECT_EQ(totals().count("RECEIPTS"), 1u);
}

}  // namespace
}  // namespace quorvel::service
