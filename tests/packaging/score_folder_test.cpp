// Where "skor.dat" lives: beside the program when the program may write there, else in the user's data
// folder; and a whole game of the installed program, whose folder is read-only, saving its score in the
// user's folder.

#include "app/score_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "app/runner.h"
#include "ui/fonts.h"

namespace {

constexpr int kCouldNotProtect = 77;

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool canCreateFileIn(const QString& folder) {
  QFile probe(folder + QStringLiteral("/.probe"));
  if (!probe.open(QIODevice::WriteOnly)) return false;
  probe.remove();
  return true;
}

// Makes `folder` read-only for this process: by its permission bits for an ordinary user, and for root (whom
// permission bits do not stop) by a read-only bind mount in a mount namespace of the process's own.
bool protect(const QString& folder) {
  const QByteArray dir = QFile::encodeName(folder);
  if (geteuid() != 0) {
    chmod(dir.constData(), 0555);  // may fail on someone else's folder, which this user cannot write anyway
  } else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return false;
  }
  return !canCreateFileIn(folder);
}

// Runs `body` in a child whose view of `folder` is read-only; returns the child's exit status,
// kCouldNotProtect when the folder could not be made read-only here. Neither the permission change nor the
// mount outlives it.
int withReadOnlyFolder(const QString& folder, const std::function<int()>& body) {
  const mode_t oldMode = QFileInfo(folder).permissions() & QFileDevice::WriteUser ? 0755 : 0555;
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) _exit(protect(folder) ? body() : kCouldNotProtect);
  int status = 0;
  const pid_t waited = waitpid(child, &status, 0);
  chmod(QFile::encodeName(folder).constData(), oldMode);
  if (waited != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(ScoreFolder, WritableProgramFolderKeepsItsScores) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  const QString user = home.filePath(QStringLiteral("tarvelo"));
  EXPECT_EQ(app::scoreFolder(program.path(), user), program.path());
  EXPECT_FALSE(QFileInfo::exists(user)) << "the user's folder is made only when it is needed";
  EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
      << "the write check leaves nothing behind";
}

TEST(ScoreFolder, ReadOnlyProgramFolderSendsScoresToTheUserFolder) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  const QString user = home.filePath(QStringLiteral("data/tarvelo"));
  const int status =
      withReadOnlyFolder(program.path(), [&] { return app::scoreFolder(program.path(), user) == user ? 0 : 1; });
  if (status == kCouldNotProtect) GTEST_SKIP() << "could not make a folder read-only here";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(QFileInfo(user).isDir()) << "the user's folder is created, parents included";
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("/skor.dat")));
}

TEST(ScoreFolder, ScoresBesideAReadOnlyProgramAreCarriedOverOnce) {
  QTemporaryDir program, home;
  ASSERT_TRUE(program.isValid() && home.isValid());
  const QByteArray old = "\"Deniz\",5\r\n";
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
  ASSERT_EQ(status, 0);
  EXPECT_EQ(readBytes(user + QStringLiteral("/skor.dat")), mine);
}

TEST(ScoreFolder, UserDataFolderFollowsXdgDataHome) {
  QTemporaryDir xdg;
  ASSERT_TRUE(xdg.isValid());
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path()));
  const QString folder = app::userDataFolder();
  if (saved.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", saved);
  EXPECT_EQ(folder, xdg.path() + QStringLiteral("/tarvelo"));
}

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
    ui::installFonts();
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
