#include "core/fs_scope.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quorvel::host {
namespace {

namespace fs = std::filesystem;

// home/ (a root) with Documents/, a sibling outside/, links out of home, and a not-yet-mounted
// external drive root.
class FsScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree char* dir = g_dir_make_tmp("quorvel-scope-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    base_ = fs::canonical(dir).string();
    home_ = base_ + "/home";
    fs::create_directories(home_ + "/Documents/Quorvel Mail");
    fs::create_directories(base_ + "/outside");
    fs::create_directories(base_ + "/homex");
    fs::create_symlink(base_ + "/outside", home_ + "/escape");
    fs::create_symlink(base_ + "/outside/new.txt", home_ + "/dangling");
    fs::create_symlink("../outside", home_ + "/relative-escape");
    fs::create_symlink(home_ + "/Documents", home_ + "/docs-link");
    fs::create_symlink(home_ + "/loop", home_ + "/loop");
  }
  void TearDown() override { fs::remove_all(base_); }

  FsScope scope() const { return FsScope({home_, home_ + "/Documents", base_ + "/Volumes"}); }

  std::string base_, home_;
};

TEST_F(FsScopeTest, PathsInsideTheRootsResolveToWhereTheKernelWouldGo) {
  const struct {
    std::string request, resolved;
  } cases[] = {
      {home_, home_},
      {home_ + "/Documents/Quorvel Mail/a/b/new.eml",
       home_ + "/Documents/Quorvel Mail/a/b/new.eml"},
      {home_ + "/Documents/../notes.txt", home_ + "/notes.txt"},
      {home_ + "//Documents/./x.txt", home_ + "/Documents/x.txt"},
      {home_ + "/docs-link/x.txt", home_ + "/Documents/x.txt"},
      // ".." after a link climbs from the link's target, as the kernel does.
      {home_ + "/escape/../home/Documents/y.txt", home_ + "/Documents/y.txt"},
      // Percent signs in a plain path are literal names, never decoded.
      {home_ + "/%2e%2e/outside", home_ + "/%2e%2e/outside"},
      {home_ + "/..%2f..%2foutside", home_ + "/..%2f..%2foutside"},
      {"file://" + home_ + "/Documents/a%20b.txt", home_ + "/Documents/a b.txt"},
      {"file://localhost" + home_ + "/Documents/c.txt", home_ + "/Documents/c.txt"},
      {base_ + "/Volumes/USB/mail/x.eml", base_ + "/Volumes/USB/mail/x.eml"},
  };
  const auto s = scope();
  for (const auto& c : cases) {
    const auto resolved = s.resolve(c.request);
    ASSERT_TRUE(resolved) << c.request << ": " << resolved.error();
    EXPECT_EQ(*resolved, c.resolved) << c.request;
  }
}

TEST_F(FsScopeTest, EscapesAndMalformedPathsAreRefused) {
  const std::string refused[] = {
      "/usr/share/quorvel.txt",
      "/opt/app/file",
      base_ + "/outside/x.txt",
      home_ + "/../outside/x.txt",
      home_ + "/Documents/../../outside",
      base_ + "/homex/file",         // shares the root's name as a prefix only
      home_ + "/escape/stolen.txt",  // link inside home to a folder outside
      home_ + "/escape",
      home_ + "/dangling",  // writing would create the file outside
      home_ + "/relative-escape/x",
      home_ + "/loop/x",
      "file://" + home_ + "/%2e%2e/outside/x",  // encoded ".." in a file URL is decoded first
      "file://otherhost" + home_ + "/x",
      "Documents/x.txt",  // relative
      "./x",
      "~/x",
      "",
      home_ + std::string("/Documents/x\0/../../outside", 27),  // NUL would cut the path short
  };
  const auto s = scope();
  for (const auto& request : refused) {
    EXPECT_FALSE(s.resolve(request)) << "'" << request << "' was allowed";
  }
}

TEST_F(FsScopeTest, HiddenEntriesOfTheHomeFolderAreOutOfReachExceptTheAppsOwnData) {
  const std::string app_data = home_ + "/.local/share/com.quorvel.mail";
  fs::create_directories(app_data);
  fs::create_directories(home_ + "/.config");
  fs::create_symlink(home_ + "/.config", home_ + "/settings");
  const FsScope s({home_, home_ + "/Documents", app_data}, home_, {app_data});
  const struct {
    std::string request;
    bool allowed;
  } cases[] = {
      {home_ + "/.bashrc", false},
      {home_ + "/.ssh/authorized_keys", false},
      {home_ + "/.config/autostart/x.desktop", false},
      {home_ + "/.config/mimeapps.list", false},
      {home_ + "/Documents/.hidden/x", false},
      {home_ + "/Documents/Quorvel Mail/.x", false},
      {home_ + "/settings/autostart/x.desktop", false},  // a link into a hidden folder
      {home_ + "/.local/share/com.quorvel.mail.evil/x", false},
      {home_ + "/.local/share/other-app/x", false},
      {app_data + "/archive/x.eml", true},
      {app_data, true},
      {home_ + "/Documents/Quorvel Mail/x.eml", true},
      {home_ + "/notes..txt", true},
      {home_, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(s.resolve(c.request)), c.allowed) << c.request;
  }
}

TEST_F(FsScopeTest, RootsReachedThroughALinkStillMatch) {
  const FsScope linked({home_ + "/docs-link"});
  const auto resolved = linked.resolve(home_ + "/Documents/z.txt");
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(*resolved, home_ + "/Documents/z.txt");
  EXPECT_FALSE(linked.resolve(home_ + "/other.txt"));
}

}  // namespace
}  // namespace quorvel::host
