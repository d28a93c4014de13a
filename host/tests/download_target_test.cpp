#include "core/download_target.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvel::host {
namespace {

TEST(DownloadTarget, SuggestedNamesBecomeOneHarmlessFileName) {
  const struct {
    const char* suggested;
    const char* expected;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\evil.exe", "evil.exe"},
      {"Rechnung\n\x01 März.pdf", "Rechnung März.pdf"},
      {"..", "download"},
      {"", "download"},
      {" . ", "download"},
      {"notes.txt. ", "notes.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.suggested;
}

TEST(DownloadTarget, LongNamesKeepTheirExtensionAndWholeCharacters) {
  std::string stem;
  for (int i = 0; i < 200; ++i) stem += "ä";  // two bytes each
  const std::string name = safe_download_name(stem + ".pdf");
  EXPECT_LE(name.size(), 255u);
  EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
  EXPECT_EQ(name.size() % 2, 0u) << "a character was cut in half";
}

TEST(DownloadTarget, ExistingFilesAreNeverReplaced) {
  std::set<std::string> present{"/home/u/Downloads/report.pdf", "/home/u/Downloads/report (2).pdf",
                                "/home/u/Downloads/README"};
  const auto exists = [&](const std::string& path) { return present.count(path) > 0; };
  EXPECT_EQ(download_target("/home/u/Downloads", "fresh.pdf", exists),
            "/home/u/Downloads/fresh.pdf");
  EXPECT_EQ(download_target("/home/u/Downloads/", "report.pdf", exists),
            "/home/u/Downloads/report (3).pdf");
  EXPECT_EQ(download_target("/home/u/Downloads", "README", exists), "/home/u/Downloads/README (2)");
  EXPECT_EQ(download_target("/home/u/Downloads", "../README", exists),
            "/home/u/Downloads/README (2)");
}

}  // namespace
}  // namespace quorvel::host
