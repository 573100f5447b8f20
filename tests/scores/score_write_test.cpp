// The rewrite of "skor.dat" when it cannot be done, and when the writer dies in the middle of it.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <random>

#include "score_file.h"
#include "score_lock.h"

using namespace scores;

namespace {

SkorTablosu tableOf(const char* name, int16_t value) {
  SkorTablosu t;
  for (int sira = 1; sira <= 10; ++sira) {
    t.ad[sira] = QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(sira);
    t.skor[sira] = int16_t(value - sira);
  }
  return t;
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(ScoreWrite, FailsWithAReasonWhenThePathCannotHoldAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A regular file where the folder should be: no one, root included, can create a file under it.
  const QString notAFolder = dir.filePath(QStringLiteral("klasor"));
  {
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString error;
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), notAFolder + QStringLiteral("/skor.dat"), &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Skor dosyası"))) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("klasor"))) << error.toStdString();
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), notAFolder + QStringLiteral("/skor.dat")));  // no error wanted

  // A folder in the file's place is left alone.
  const QString folderInPlace = dir.filePath(QStringLiteral("skor.dat"));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("skor.dat/icerik")));
  error.clear();
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), folderInPlace, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QDir(folderInPlace).exists(QStringLiteral("icerik")));
}

// Writes and saves into a folder that cannot be changed and reports, through the exit status, whether both failed
// with a reason while the old file stayed whole: 0 yes, 1 no, 77 when the folder could not be made read-only.
static int writeIntoReadOnlyFolder(const QString& folder, const QString& path, const QByteArray& old) {
  const QByteArray dir = QFile::encodeName(folder);
  if (geteuid() != 0) {
    if (chmod(dir.constData(), 0555) != 0) return 77;
  } else {
    // Folder permissions do not stop root; a read-only bind of the folder, in a mount namespace of its own,
    // does.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      return 77;
  }
  QString error;
  const bool written = writeScoreFile(tableOf("yeni", 20), path, &error);
  if (written || error.isEmpty() || readBytes(path) != old) return 1;
  // A save cannot put its lock file there either; it fails with the same reason as the write.
  const SaveResult saved = saveScore(tableOf("eski", 10), path, QStringLiteral("yeni"), 30);
  return saved.outcome == SaveResult::Failed && saved.error == error && readBytes(path) == old ? 0 : 1;
}

TEST(ScoreWrite, ReadOnlyFolderKeepsTheOldFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  ASSERT_TRUE(writeScoreFile(tableOf("eski", 10), path));
  const QByteArray old = readBytes(path);

  // In a child, so that neither the permission change nor the mount outlives the check.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(writeIntoReadOnlyFolder(dir.path(), path, old));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(QFile::encodeName(dir.path()).constData(), 0755);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "could not make the folder read-only here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readBytes(path), old);
}

// A writer killed at any instant of the rewrite leaves either the old file or the new one, whole.
TEST(ScoreWrite, KilledWriterLeavesOldOrNewFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const SkorTablosu a = tableOf("Ayşe", 100), b = tableOf("Barış, Gül", -100);
  const QByteArray bytesA = formatScoreFile(a), bytesB = formatScoreFile(b);
  ASSERT_NE(bytesA, bytesB);
  ASSERT_TRUE(writeScoreFile(a, path));

  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> pause(0, 4000);  // microseconds
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  int kills = 0, seenA = 0, seenB = 0;
  for (; kills < 200 && std::chrono::steady_clock::now() < deadline; ++kills) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      for (bool useB = true;; useB = !useB)
        if (!writeScoreFile(useB ? b : a, path)) _exit(3);
    }
    usleep(pause(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

    const QByteArray now = readBytes(path);
    ASSERT_TRUE(now == bytesA || now == bytesB) << "after kill " << kills << ": " << now.toStdString();
    (now == bytesA ? seenA : seenB)++;
  }
  EXPECT_GE(kills, 20);
  RecordProperty("kills", kills);
  RecordProperty("old", seenA);
  RecordProperty("new", seenB);
}
