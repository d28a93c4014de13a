#include "core/path_ops.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(PathOps, TextOperationsFollowPosixRules) {
  EXPECT_EQ(path_normalize("/a/b/../c/./d/"), "/a/c/d/");
  EXPECT_EQ(path_normalize("/../x"), "/x");
  EXPECT_EQ(path_normalize("a/../../b"), "../b");
  EXPECT_EQ(path_normalize(""), ".");
  EXPECT_EQ(path_join({"/home/u", "Documents", "Quorvel Mail"}), "/home/u/Documents/Quorvel Mail");
  EXPECT_EQ(path_join({"a", "", "../b"}), "b");
  EXPECT_EQ(path_resolve({"x", "/abs", "y"}, "/cwd"), "/abs/y");
  EXPECT_EQ(path_resolve({"x/"}, "/cwd"), "/cwd/x");
  EXPECT_EQ(path_basename("/a/b/file.eml"), "file.eml");
  EXPECT_EQ(path_basename("/a/b/file.eml", ".eml"), "file");
  EXPECT_EQ(path_basename("/a/b/"), "b");
  EXPECT_EQ(path_dirname("/a/b/file.eml"), "/a/b");
  EXPECT_EQ(path_dirname("/file"), "/");
  EXPECT_EQ(path_dirname("file"), ".");
  EXPECT_EQ(path_extname("/a/archive.tar.gz"), ".gz");
  EXPECT_EQ(path_extname("/a/.hidden"), "");
  EXPECT_TRUE(path_is_absolute("/x"));
  EXPECT_FALSE(path_is_absolute("x/y"));
}

TEST(PathOps, WellKnownDirectoriesUseTheUsersFoldersAndTheAppIdentifier) {
  UserDirs dirs;
  dirs.home = "/home/u";
  dirs.data = "/home/u/.local/share";
  dirs.config = "/home/u/.config";
  dirs.cache = "/home/u/.cache";
  dirs.documents = "/home/u/Dokumente";
  const struct {
    std::string_view name, path;
  } cases[] = {
      {"home", "/home/u"},
      {"document", "/home/u/Dokumente"},
      {"download", "/home/u/Downloads"},  // not configured: the customary folder
      {"app_data", "/home/u/.local/share/com.quorvel.mail"},
      {"app_local_data", "/home/u/.local/share/com.quorvel.mail"},
      {"app_config", "/home/u/.config/com.quorvel.mail"},
      {"app_cache", "/home/u/.cache/com.quorvel.mail"},
  };
  for (const auto& c : cases) {
    const auto dir = resolve_directory(c.name, dirs, "com.quorvel.mail");
    ASSERT_TRUE(dir) << c.name;
    EXPECT_EQ(*dir, c.path) << c.name;
  }
  EXPECT_FALSE(resolve_directory("system32", dirs, "com.quorvel.mail"));
}

}  // namespace
}  // namespace quorvel::host
