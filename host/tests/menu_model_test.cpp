#include "shell/menu_model.h"

#include <gtest/gtest.h>

namespace quorvel::host {
namespace {

TEST(MenuModel, AcceleratorsTranslateToGtkOrAreRejected) {
  const struct {
    std::string_view in, out;
  } cases[] = {
      {"CmdOrCtrl+Shift+K", "<Primary><Shift>k"},
      {"Ctrl+U", "<Primary>u"},
      {"Alt+F4", "<Alt>F4"},
      {"Ctrl++", "<Primary>+"},
      {"Hyper+K", ""},
      {"Ctrl+", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gtk_accelerator(c.in), c.out) << c.in;
}

TEST(MenuModel, MnemonicMarkersBecomeGtkUnderscores) {
  EXPECT_EQ(gtk_mnemonic("&File"), "_File");
  EXPECT_EQ(gtk_mnemonic("Save && Close"), "Save & Close");
  EXPECT_EQ(gtk_mnemonic("snake_case"), "snake__case");
}

TEST(MenuModel, DefaultMenuHasTheStandardSubmenusWithHelpLast) {
  const auto menu = make_default_menu("Quorvel Mail");
  ASSERT_EQ(menu->children.size(), 5u);
  const char* names[] = {"&File", "&Edit", "&View", "&Window", "&Help"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(menu->children[i]->text, names[i]);
    EXPECT_EQ(menu->children[i]->kind, MenuKind::Submenu);
  }
  EXPECT_TRUE(menu->contains(menu->children[1]->children[2].get()));
  EXPECT_FALSE(menu->children[0]->contains(menu.get()));
}

}  // namespace
}  // namespace quorvel::host
