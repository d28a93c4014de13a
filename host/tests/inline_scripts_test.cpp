#include "inline_scripts.h"

#include <gtest/gtest.h>
#include <sodium.h>

namespace quorvel::host::tools {
namespace {

TEST(InlineScripts, OnlyInlineScriptsAreHashedByteForByte) {
  const std::string html =
      "<!doctype html><head><script>\n  var t = 1\n</script>"
      "<SCRIPT type=\"module\" crossorigin src=\"/assets/main.js\"></SCRIPT>"
      "<script data-src=\"x\">two()</script><scripts>not a script</scripts></head>";
  const auto scripts = inline_scripts(html);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], "\n  var t = 1\n");
  EXPECT_EQ(scripts[1], "two()");
}

TEST(InlineScripts, HashIsTheBase64Sha256PolicySource) {
  ASSERT_GE(sodium_init(), 0);
  // The example every browser documents for script hashes.
  EXPECT_EQ(script_hash_source("alert('Hello, world.');"),
            "'sha256-qznLcsROx4GACP2dm0UCKCzCG+HiZ1guq6ZZDob/Tng='");
}

}  // namespace
}  // namespace quorvel::host::tools
