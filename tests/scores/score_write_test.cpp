// The rewrite of "skor.dat" when it cannot be done, and when the writer dies in the middle of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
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

// The reason of a failed write names the cause in Turkish and the file; the system's own words come only in
// parentheses after it.
TEST(ScoreWrite, FailsWithTheCauseInTurkish) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A regular file where the folder should be: no one, root included, can create a file under it.
  const QString notAFolder = dir.filePath(QStringLiteral("klasor"));
  {
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString error;
  const QString inFile = notAFolder + QStringLiteral("/skor.dat");
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), inFile, &error));
  EXPECT_EQ(error, QStringLiteral("Skor dosyasının klasörü bulunamadı: %1 (%2)")
                       .arg(inFile, QString::fromLocal8Bit(std::strerror(ENOTDIR))));
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), inFile));  // no error wanted

  // A folder in the file's place is left alone; the system has nothing to add to that.
  const QString folderInPlace = dir.filePath(QStringLiteral("skor.dat"));
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("skor.dat/icerik")));
  error.clear();
  EXPECT_FALSE(writeScoreFile(tableOf("a", 1), folderInPlace, &error));
  EXPECT_EQ(error, QStringLiteral("Skor dosyasının yerinde bir klasör var: ") + folderInPlace);
  EXPECT_TRUE(QDir(folderInPlace).exists(QStringLiteral("icerik")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 2)
      << "no temporary file is left";
}

// A "skor.dat" that is a link to a file elsewhere (planted in a shared folder): reading shows what the link points
// to, a save replaces the link with a file of its own and never writes into the file the link named.
TEST(ScoreWrite, ReplacesALinkAndLeavesItsTargetAlone) {
  QTemporaryDir dir, elsewhere;
  ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const QString notes = elsewhere.filePath(QStringLiteral("notlar.txt"));
  const QByteArray noteBytes = "\"Ece\",30\r\n" + QByteArray("Alışveriş listesi: ekmek, süt\n").repeated(30);
  {
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(noteBytes), noteBytes.size());
  }
  ASSERT_TRUE(QFile::link(notes, path));

  const SkorTablosu shown = [&] {
    SkorTablosu t;
    skorlariOku(t, path);
    return t;
  }();
  EXPECT_EQ(shown.ad[1], QStringLiteral("Ece")) << "reading follows the link";
  const SaveResult saved = saveScore(shown, path, QStringLiteral("Deniz"), 40);
  ASSERT_EQ(saved.outcome, SaveResult::Written) << saved.error.toStdString();
  EXPECT_EQ(readBytes(notes), noteBytes) << "the file the link named is untouched";
  const QFileInfo now(path);
  EXPECT_FALSE(now.isSymLink());
  EXPECT_TRUE(now.isFile());
  EXPECT_EQ(readBytes(path), formatScoreFile(saved.merged.table));
  EXPECT_EQ(saved.merged.table.ad[2], QStringLiteral("Ece")) << "the table the link showed is kept";

  // A link to nowhere is replaced the same way.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("yok")), path));
  ASSERT_TRUE(writeScoreFile(tableOf("yeni", 5), path));
  EXPECT_FALSE(QFileInfo(path).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("yok"))));
}

// Temporary files that killed saves left beside the score file go with the next save, whichever copy makes it;
// one that another copy may be writing right now (younger than a minute) stays, and so does anything else.
TEST(ScoreWrite, RemovesTemporariesOfKilledSaves) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const QDateTime old = QDateTime::currentDateTime().addSecs(-61);
  const struct {
    const char* name;
    bool aged;
    bool stays;
  } cases[] = {
      {"skor.dat.tJvTlG", true, false}, {"skor.dat.ab12CD", true, false}, {"skor.dat.Qw3rTy", false, true},
      {"skor.dat.lock", true, true},    {"skor.dat.tJvTlGx", true, true}, {"skor.dat.tJv-lG", true, true},
      {"skor.dat.bak", true, true},     {"diger.dat.tJvTlG", true, true},
  };
  for (const auto& c : cases) {
    QFile f(dir.filePath(QLatin1String(c.name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"yarim\",1\r\n");
    ASSERT_TRUE(f.flush());
    if (c.aged) {
      ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
  }
  // A folder and a link of that shape stay too, and so does the old file the link names.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("skor.dat.klasor")));
  const timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(
      utimensat(AT_FDCWD, QFile::encodeName(dir.filePath(QStringLiteral("skor.dat.klasor"))).constData(), times, 0), 0);
  ASSERT_TRUE(
      QFile::link(dir.filePath(QStringLiteral("skor.dat.bak")), dir.filePath(QStringLiteral("skor.dat.baglnt"))));

  ASSERT_TRUE(writeScoreFile(tableOf("yeni", 5), path));
  for (const auto& c : cases) EXPECT_EQ(QFileInfo::exists(dir.filePath(QLatin1String(c.name))), c.stays) << c.name;
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("skor.dat.klasor"))).isDir());
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("skor.dat.baglnt"))).isSymLink());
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
  // The cause in Turkish: a read-only mount for root, the folder's permissions for anyone else.
  const QString cause = geteuid() == 0 ? QStringLiteral("Skor dosyasının klasörü salt okunur: ")
                                       : QStringLiteral("Skor dosyasının klasörüne yazma izni yok: ");
  if (written || !error.startsWith(cause) || readBytes(path) != old) return 1;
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

  // Then again with a folder in the lock file's place: the save goes on without the lock and the box names the
  // real cause, not another copy.
  for (const bool lockFolder : {false, true}) {
    SCOPED_TRACE(lockFolder ? "a folder in the lock file's place" : "no lock file");
    if (lockFolder) {
      ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("skor.dat.lock")));
    }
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
