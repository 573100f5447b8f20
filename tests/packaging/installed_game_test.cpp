// A whole game of the installed program, whose folder is read-only, saving its score in the user's folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <sstream>

#include "app/runner.h"
#include "app/score_folder.h"
#include "screens/art.h"
#include "support/read_only_folder.h"

using namespace testsupport;

namespace {

// One metal piece released above the child and caught (Skor 1), then five presses of Enter end the game; 1
// beats the empty table, so the player is asked for a name and the table is saved.
constexpr const char* kOneCatchThenEnd = R"(start
click imgButton 4
use one metal piece caught
answer Deniz
keypress frmOyun 13 x5
)";

// The installed program's folder comes from the package the packaging check extracted
// (TARVELO_INSTALLED_ROOT).
TEST(InstalledGame, ReadOnlyInstallSavesTheScoreInTheUserFolder) {
  const QString root = qEnvironmentVariable("TARVELO_INSTALLED_ROOT");
  const QString programDir = qEnvironmentVariable("TARVELO_INSTALLED_PROGRAM_DIR", QStringLiteral("usr/lib/tarvelo"));
  if (root.isEmpty()) GTEST_SKIP() << "TARVELO_INSTALLED_ROOT not set";
  const QString folder = root + '/' + programDir;
  if (!QFileInfo(folder + QStringLiteral("/tarvelo")).isExecutable())
    GTEST_SKIP() << "no installed program in " << folder.toStdString() << " (the packaging check did not run)";
  QFile::remove(folder + QStringLiteral("/skor.dat"));  // left over from an earlier, failed run

  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QString xdg = home.filePath(QStringLiteral("xdg"));
  const int status = withReadOnlyFolder(folder, [&] {
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(xdg));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "installed_game";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    screens::installArt();
    // What the program itself does at start.
    const QString scores = app::scoreFolder(folder, app::userDataFolder());
    if (scores != xdg + QStringLiteral("/tarvelo")) return 10;
    app::Runner runner(folder, scores);
    std::istringstream script(kOneCatchThenEnd);
    std::ostringstream out, err;
    const int code = runner.run(script, {.out = out, .err = err});
    if (code != 0) {
      fprintf(stderr, "runner: %d %s\n", code, err.str().c_str());
      return 20 + code;
    }
    return runner.mdlMain().Skor == 1 ? 0 : 11;
  });
  if (status == kCouldNotProtect) GTEST_SKIP() << "could not make the program folder read-only here";
  ASSERT_EQ(status, 0) << "10: wrong score folder, 11: wrong score, 20+: the runner's exit code";
  const QByteArray saved = readBytes(xdg + QStringLiteral("/tarvelo/skor.dat"));
  EXPECT_TRUE(saved.startsWith("\"Deniz\",1")) << saved.toStdString();
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/skor.dat")));
}

}  // namespace
