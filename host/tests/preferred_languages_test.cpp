#include "core/preferred_languages.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(PreferredLanguages, FollowTheDesktopsLanguageNames) {
  using List = std::vector<std::string>;
  EXPECT_EQ(preferred_languages({"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}),
            (List{"de-DE", "de"}));
  EXPECT_EQ(preferred_languages({"de_AT@euro", "de_AT", "de", "en_GB", "en", "C"}),
            (List{"de-AT", "de", "en-GB", "en"}));
  EXPECT_EQ(preferred_languages({"C.UTF-8", "C"}), List{});
  EXPECT_EQ(preferred_languages({"POSIX"}), List{});
}

}  // namespace
}  // namespace quorvel::host
