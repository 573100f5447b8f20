// Where "skor.dat" lives: beside the program when the program may write there, else in the user's data
// folder.

#include "app/score_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/read_only_folder.h"

using namespace testsupport;

namespace {

TEST(ScoreFolder, WritableProgramFolderKeepsItsScores) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  // Only the path is formed here; the folder does not exist yet, so finding it later shows that
  // `scoreFolder` made it.
  const QString user = home.filePath(QStringLiteral("tarvelo"));
  EXPECT_EQ(app::scoreFolder(program.path(), user), program.path());
  EXPECT_FALSE(QFileInfo::exists(user)) << "the user's folder is made only when it is needed";
  // Hidden entries are listed too, so a leftover test file with a leading dot would also be found.
  EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
      << "the write check leaves nothing behind";
}

TEST(ScoreFolder, ReadOnlyProgramFolderSendsScoresToTheUserFolder) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  // Two levels are missing here, so creating only the last folder would not be enough.
  const QString user = home.filePath(QStringLiteral("data/tarvelo"));
  // The lambda's answer comes back as the status: 0 for the user folder, 1 for another one.
  // `kCouldNotProtect` is kept apart from both, so it skips the test instead of failing it.
  const int status =
      withReadOnlyFolder(program.path(), [&] { return app::scoreFolder(program.path(), user) == user ? 0 : 1; });
  if (status == kCouldNotProtect) GTEST_SKIP() << "could not make a folder read-only here";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(QFileInfo(user).isDir()) << "the user's folder is created, parents included";
  // With no old scores to carry over, no empty file may be put in their place.
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/skor.dat")));
}

TEST(ScoreFolder, ScoresBesideAReadOnlyProgramAreCarriedOverOnce) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  const QByteArray old = "\"Deniz\",5\r\n";
  // Written before the folder is made read-only, as it could not be afterwards.
  ASSERT_TRUE(writeBytes(program.filePath(QStringLiteral("skor.dat")), old));
  const QString user = home.filePath(QStringLiteral("tarvelo"));
  int status =
      withReadOnlyFolder(program.path(), [&] { return app::scoreFolder(program.path(), user) == user ? 0 : 1; });
  if (status == kCouldNotProtect) GTEST_SKIP() << "could not make a folder read-only here";
  ASSERT_EQ(status, 0);
  EXPECT_EQ(readBytes(user + QStringLiteral("/skor.dat")), old);

  // From then on the user's own file wins.
  const QByteArray mine = "\"Ela\",9\r\n";
  ASSERT_TRUE(writeBytes(user + QStringLiteral("/skor.dat"), mine));
  status = withReadOnlyFolder(program.path(), [&] { return app::scoreFolder(program.path(), user) == user ? 0 : 1; });
  // No skip this time: protecting the same folder has already worked above.
  ASSERT_EQ(status, 0);
  EXPECT_EQ(readBytes(user + QStringLiteral("/skor.dat")), mine);
}

TEST(ScoreFolder, UserDataFolderFollowsXdgDataHome) {
  QTemporaryDir xdg;
  ASSERT_TRUE(xdg.isValid());
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
  const QString folder = app::userDataFolder();
  // Restored before the check, so later tests see the old environment whatever the result. A null
  // value means the variable was not set, so it is removed rather than set to an empty one.
  if (saved.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", saved);
  EXPECT_EQ(folder, xdg.path() + QStringLiteral("/tarvelo"));
}

}  // namespace
