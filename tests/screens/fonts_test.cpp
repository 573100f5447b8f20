// On a machine without the fonts the screens name (a classroom computer without Comic Sans, Arial or Andika), the
// program brings its own: every family the screens ask for resolves to a typeface of the program.

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include "screens/art.h"

namespace {

TEST(Fonts, EveryFamilyTheScreensNameIsThereWithoutTheSystemsFonts) {
  ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) << "the system's fonts should be hidden";
  screens::installArt();
  const struct {
    const char* asked;
    const char* shown;
  } cases[] = {{"Andika", "Andika"}, {"Comic Sans MS", "Comic Neue"}, {"Arial", "Liberation Sans"}};
  for (const auto& c : cases)
    EXPECT_EQ(QFontInfo(QFont(QString::fromLatin1(c.asked))).family().toStdString(), c.shown) << c.asked;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
