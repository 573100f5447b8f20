// The table of screens: each row's name is its layout's, and every button of the menu opens a screen of its own.
#include "screens/registry.h"

#include <gtest/gtest.h>

#include <set>

#include "screens/frmMain.h"

namespace {

TEST(ScreenTable, NamesAreTheLayoutsOwnAndUnique) {
  std::set<QString> seen;
  for (const screens::ScreenEntry& e : screens::screenTable()) {
    EXPECT_EQ(e.layout().name, e.name);
    EXPECT_TRUE(seen.insert(e.name).second) << e.name.toStdString() << " twice";
    EXPECT_EQ(screens::findScreen(e.name), &e);
  }
  EXPECT_EQ(screens::findScreen(QStringLiteral("frmOyn")), nullptr);
}

TEST(ScreenTable, EachMenuButtonOpensAScreenOfItsOwn) {
  std::set<QString> opened;
  int buttons = 0;
  for (const ui::ControlDef& c : screens::FrmMain::layout().controls) {
    if (c.name != QLatin1String("imgButton")) continue;
    ++buttons;
    EXPECT_TRUE(opened.insert(screens::openedBy(c.index).name).second) << "button " << c.index;
  }
  EXPECT_EQ(buttons, 6);
  EXPECT_THROW(screens::openedBy(0), std::out_of_range);
  EXPECT_THROW(screens::openedBy(7), std::out_of_range);
}

}  // namespace
