// Saves of several copies of the program into one score folder: interleaved saves, many processes at once, a lock
// left by a killed copy and a lock held by a copy that hangs.
#include "score_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace scores;

namespace {

// A wait of at most `limit`, in the program's own pauses.
LockWaiting upTo(std::chrono::milliseconds limit) {
  LockWaiting w;
  w.limit = limit;
  return w;
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// The records as "name score" pairs, to compare whole tables at a glance.
std::string show(QByteArrayView bytes) {
  std::string s;
  for (const Record& r : parseScoreFile(bytes)) s += "[" + r.name.toStdString() + " " + std::to_string(r.score) + "]";
  return s;
}

SkorTablosu readTable(const QString& path) {
  SkorTablosu t;
  skorlariOku(t, path);
  return t;
}

// Ten lines, each a saved result "K<score>",<score> or a rank no one has reached ("", or "",0), with nothing after
// the tenth line end.
bool isWholeFile(const QByteArray& bytes) {
  static const QRegularExpression line(QStringLiteral("^(?:\"K(\\d+)\",\\1|\"\",0?)$"));
  const QList<QByteArray> lines = bytes.split('\n');
  if (lines.size() != 11 || !lines.last().isEmpty()) return false;
  for (int i = 0; i < 10; ++i)
    if (!lines[i].endsWith('\r') || !line.match(QString::fromLatin1(lines[i].chopped(1))).hasMatch()) return false;
  return true;
}

// A child process that runs `take` (taking a lock), tells its parent through a pipe whether it succeeded and then
// hangs holding what it took, until it is killed. -1 if it could not take it.
pid_t holdInChild(const std::function<bool()>& take) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const char ok = take() ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char ok = 'n';
  const bool told = read(ready[0], &ok, 1) == 1;
  close(ready[0]);
  if (child > 0 && !(told && ok == 'y')) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

// A copy that holds the lock of `path`.
pid_t holdLockInChild(const QString& path) {
  return holdInChild([&] { return (new QLockFile(lockFileOf(path)))->tryLock(0); });  // kept until killed
}

// A process that holds a record lock (fcntl) on the whole file at `name`, and nothing else: what another machine's
// copy holds on a network share, where flock may not reach.
pid_t recordLockInChild(const QByteArray& name) {
  return holdInChild([&] {
    const int fd = open(name.constData(), O_RDWR);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fd >= 0 && fcntl(fd, F_SETLK, &whole) == 0;
  });
}

}  // namespace

// A reads the file at the end of its game, B saves while A types a name, then A saves: both results are kept,
// each where the ranking puts it in the file as it is when it is saved.
TEST(ScoreLock, InterleavedSavesKeepBothResults) {
  const QByteArray three = "\"Ece\",30\r\n\"Can\",20\r\n\"Ali\",10\r\n";
  const QByteArray full = QByteArray("\"Eski\",50\r\n").repeated(10);
  const struct {
    const char* what;
    QByteArray file;
    int16_t a, b;
    uint8_t rankA;  // where A ends up; 0: no longer in the top ten
    std::string after;
  } cases[] = {
      {"B above A", three, 15, 25, 4, "[Ece 30][B 25][Can 20][A 15][Ali 10][ 0][ 0][ 0][ 0][ 0]"},
      {"B below A", three, 25, 15, 2, "[Ece 30][A 25][Can 20][B 15][Ali 10][ 0][ 0][ 0][ 0][ 0]"},
      {"an equal score goes below", three, 25, 25, 3, "[Ece 30][B 25][A 25][Can 20][Ali 10][ 0][ 0][ 0][ 0][ 0]"},
      {"B pushes A out", full.left(full.size() - 11) + "\"Son\",1\r\n", 2, 3, 0,
       "[Eski 50][Eski 50][Eski 50][Eski 50][Eski 50][Eski 50][Eski 50][Eski 50][Eski 50][B 3]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("skor.dat"));
    writeBytes(path, c.file);

    const SkorTablosu atEndOfA = readTable(path);
    ASSERT_NE(rankFor(atEndOfA, c.a), 0) << "A reaches the top ten when its game ends";
    const SaveResult b = saveScore(readTable(path), path, QStringLiteral("B"), c.b);
    ASSERT_EQ(b.outcome, SaveResult::Written) << b.error.toStdString();
    const QByteArray afterB = readBytes(path);

    const SaveResult a = saveScore(atEndOfA, path, QStringLiteral("A"), c.a);
    EXPECT_EQ(a.outcome, c.rankA ? SaveResult::Written : SaveResult::NotInTopTen) << a.error.toStdString();
    EXPECT_EQ(a.merged.rank, c.rankA);
    EXPECT_EQ(show(readBytes(path)), c.after);
    if (!c.rankA) {
      EXPECT_EQ(readBytes(path), afterB) << "a result that no longer ranks writes nothing";
    }
    EXPECT_EQ(formatScoreFile(a.merged.table), readBytes(path)) << "the table returned is the table saved";
    EXPECT_FALSE(QFileInfo::exists(lockFileOf(path))) << "the lock goes with the save";
  }
}

// With one copy a save is the rewrite it always was: the table as read at the end of the game, the result inserted.
TEST(ScoreLock, SingleCopyWritesTheTableOfTheEndOfTheGame) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  // Ranks the file does not hold keep what the run's table held: the save reads over the same table.
  SkorTablosu before;
  before.ad[3] = QStringLiteral("Önceki");
  before.skor[3] = 4;
  writeBytes(path, "\"Ece\",30\r\n\"Can\",20\r\n");
  skorlariOku(before, path);

  SkorTablosu expected = before;
  makeRoom(expected, 2, 25);
  expected.ad[2] = QStringLiteral("Ayşe 'A'");
  const SaveResult saved = saveScore(before, path, QStringLiteral("Ayşe \"A\""), 25);
  ASSERT_EQ(saved.outcome, SaveResult::Written) << saved.error.toStdString();
  EXPECT_EQ(saved.merged.rank, 2);
  EXPECT_EQ(readBytes(path), formatScoreFile(expected));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{QStringLiteral("skor.dat")});
}

// The lock of a copy that was killed in the middle of a save is taken over without waiting.
TEST(ScoreLock, LockOfAKilledCopyIsTakenOver) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const pid_t child = holdLockInChild(path);
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(QFileInfo::exists(lockFileOf(path))) << "the killed copy left its lock file";

  const SaveResult saved =
      saveScore(SkorTablosu{}, path, QStringLiteral("Deniz"), 7, upTo(std::chrono::milliseconds(0)));
  EXPECT_EQ(saved.outcome, SaveResult::Written) << saved.error.toStdString();
  EXPECT_EQ(show(readBytes(path)).substr(0, 9), "[Deniz 7]");
  EXPECT_FALSE(QFileInfo::exists(lockFileOf(path)));
}

namespace {

// The clock by which a waiting save judges the age of lock files. With `ageing` 0 it moves only by the pauses,
// which take no time at all, so that a wait of seconds runs in a moment and always the same way, however busy the
// machine. Otherwise they
// take their time, while lock files age `ageing` times faster: a copy that really holds the lock is waited for
// as long as ever, a lock left by a killed copy goes stale in a moment.
struct FastClock {
  int ageing = 0;
  std::chrono::milliseconds ahead{0};  // how far this clock is ahead of the system's
  std::chrono::milliseconds paused{0};
  QDateTime start = QDateTime::currentDateTime();  // with `ageing` 0 the clock stands still between pauses
  LockWaiting waiting(std::chrono::milliseconds limit = kLockWait) {
    return {.limit = limit,
            .pause =
                [this](std::chrono::milliseconds d) {
                  paused += d;
                  if (ageing == 0) {
                    ahead += d;
                    return;
                  }
                  ahead += d * (ageing - 1);
                  std::this_thread::sleep_for(d);
                },
            .now = [this] { return (ageing == 0 ? start : QDateTime::currentDateTime()).addMSecs(ahead.count()); }};
  }
};

void setAge(const QString& path, std::chrono::milliseconds age) {
  const QDateTime when = QDateTime::currentDateTime().addMSecs(-age.count());
  const timespec t{when.toSecsSinceEpoch(), (when.toMSecsSinceEpoch() % 1000) * 1000000};
  const timespec times[2] = {t, t};
  ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

}  // namespace

// What a save does with each kind of lock file it finds, on a clock of its own: whether it saves and after how much
// waiting. A lock file that names no owner (a copy killed between creating it and writing into it) is stale after
// two seconds (seen so on two looks a pause apart); a lock that names a copy of another machine only after thirty;
// something that can never be a lock file is passed by at once and the score saved without a lock.
TEST(ScoreLock, EachKindOfLockFileFound) {
  using std::chrono::milliseconds;
  enum Kind { EmptyFile, Garbage, OtherMachine, Folder, Pipe, Link };
  const struct {
    const char* what;
    Kind kind;
    milliseconds age;
    bool saved;
    milliseconds minWait, maxWait;
  } cases[] = {
      {"empty, fresh: waits until it is two seconds old", EmptyFile, milliseconds(0), true, milliseconds(1900),
       milliseconds(2100)},
      {"empty, old: one pause, to see it again", EmptyFile, milliseconds(2500), true, milliseconds(5),
       milliseconds(25)},
      {"garbage, fresh", Garbage, milliseconds(500), true, milliseconds(1400), milliseconds(1600)},
      {"garbage, old", Garbage, milliseconds(60000), true, milliseconds(0), milliseconds(0)},
      {"another machine's, 3 s old: held", OtherMachine, milliseconds(3000), false, kLockWait, kLockWait},
      {"another machine's, 31 s old", OtherMachine, milliseconds(31000), true, milliseconds(0), milliseconds(0)},
      {"a folder", Folder, milliseconds(0), true, milliseconds(0), milliseconds(0)},
      {"a pipe", Pipe, milliseconds(0), true, milliseconds(0), milliseconds(0)},
      {"a link", Link, milliseconds(0), true, milliseconds(0), milliseconds(0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("skor.dat"));
    const QString lock = lockFileOf(path);
    const QByteArray lockName = QFile::encodeName(lock);
    writeBytes(path, "\"Ece\",30\r\n");
    switch (c.kind) {
      case EmptyFile:
        writeBytes(lock, "");
        break;
      case Garbage:
        writeBytes(lock, "\x89PNG\r\n\x1a\n\0\0");
        break;
      case OtherMachine:
        writeBytes(lock, "4321\ntarvelo\nbaska-bilgisayar\n");
        break;
      case Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("skor.dat.lock")));
        break;
      case Pipe:
        ASSERT_EQ(mkfifo(lockName.constData(), 0644), 0);
        break;
      case Link:
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("yok")), lock));
        break;
    }
    setAge(lock, c.age);

    FastClock clock;
    const SaveResult saved = saveScore(readTable(path), path, QStringLiteral("Deniz"), 40, clock.waiting());
    EXPECT_EQ(saved.outcome, c.saved ? SaveResult::Written : SaveResult::Failed) << saved.error.toStdString();
    EXPECT_GE(clock.paused, c.minWait);
    EXPECT_LE(clock.paused, c.maxWait);
    if (c.saved) {
      EXPECT_EQ(show(readBytes(path)).substr(0, 20), "[Deniz 40][Ece 30][ ");
    } else {
      EXPECT_TRUE(saved.error.startsWith(QStringLiteral("Skor dosyasını başka bir Tarvelo kaydediyor: ")))
          << saved.error.toStdString();
    }
    if (c.kind == Folder) {
      EXPECT_TRUE(QFileInfo(lock).isDir()) << "the folder stays";
    }
    if (c.kind == Pipe || c.kind == Link) {
      EXPECT_TRUE(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink()) << "it stays";
    }
  }
}

// Copies killed between creating the lock file and writing their owner into it, round after round, while other
// copies save: each survivor's score is saved.
TEST(ScoreLock, CopiesKilledBeforeWritingTheLockCostNoSurvivorItsScore) {
  constexpr int kRounds = 8, kSurvivors = 2;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const QByteArray lockName = QFile::encodeName(lockFileOf(path));
  int16_t next = 1;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // The lock file a copy makes first, before it writes who it is: this copy dies right there.
    const pid_t killed = fork();
    ASSERT_NE(killed, -1);
    if (killed == 0) {
      if (open(lockName.constData(), O_RDWR | O_CREAT | O_EXCL, 0666) < 0) _exit(1);
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy that was to die left no lock file";

    std::vector<pid_t> survivors;
    std::vector<int16_t> saved;
    for (int i = 0; i < kSurvivors; ++i, ++next) {
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        FastClock clock{.ageing = 40};
        const SaveResult r = saveScore(readTable(path), path, QStringLiteral("K%1").arg(next), next, clock.waiting());
        _exit(r.outcome == SaveResult::Written ? 0 : 1);
      }
      survivors.push_back(child);
      saved.push_back(next);
    }
    for (const pid_t child : survivors) {
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a survivor lost its score";
    }
    const std::string now = show(readBytes(path));
    for (const int16_t skor : saved)
      EXPECT_NE(now.find("[K" + std::to_string(skor) + " " + std::to_string(skor) + "]"), std::string::npos) << now;
    EXPECT_FALSE(QFileInfo::exists(lockFileOf(path)));
  }
}

// An abandoned lock file is removed only if it is still the file that was judged abandoned: between the look and
// the removal another copy may have removed it and made its own lock there, or the file may have been written or
// locked by a copy that is alive. Removing any of those would let two copies save at once.
TEST(ScoreLock, OnlyTheLockFileJudgedAbandonedIsRemoved) {
  enum Change { Nothing, ReplacedByAnotherCopysLock, WrittenSince, LockedByALivingCopy, RecordLockedOverAShare };
  const struct {
    const char* what;
    Change change;
    bool removed;
  } cases[] = {
      {"still the file looked at", Nothing, true},
      {"another copy's new lock in its place", ReplacedByAnotherCopysLock, false},
      {"its owner wrote who it is since", WrittenSince, false},
      {"a living copy holds it locked", LockedByALivingCopy, false},
      {"a copy holds a record lock on it, as over a network share", RecordLockedOverAShare, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lock = lockFileOf(dir.filePath(QStringLiteral("skor.dat")));
    const QByteArray lockName = QFile::encodeName(lock);
    writeBytes(lock, "");
    struct stat seen {};
    ASSERT_EQ(lstat(lockName.constData(), &seen), 0);
    int held = -1;
    struct Holder {  // the process holding a record lock, killed whatever the case's end
      pid_t pid = 0;
      ~Holder() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    } holder;
    switch (c.change) {
      case Nothing:
        break;
      case ReplacedByAnotherCopysLock: {
        const QString other = dir.filePath(QStringLiteral("other"));
        writeBytes(other, "");
        ASSERT_EQ(rename(QFile::encodeName(other).constData(), lockName.constData()), 0);
        break;
      }
      case WrittenSince: {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("4321\ntarvelo\nbu-bilgisayar\n");
        break;
      }
      case LockedByALivingCopy:
        held = open(lockName.constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
        break;
      case RecordLockedOverAShare:
        holder.pid = recordLockInChild(lockName);
        ASSERT_GT(holder.pid, 0);
        break;
    }
    struct stat before {};
    ASSERT_EQ(lstat(lockName.constData(), &before), 0);

    EXPECT_EQ(removeAbandonedLock(lock, seen), c.removed);
    struct stat after {};
    if (c.removed) {
      EXPECT_NE(lstat(lockName.constData(), &after), 0);
    } else {
      ASSERT_EQ(lstat(lockName.constData(), &after), 0) << "the lock file stays";
      EXPECT_EQ(after.st_ino, before.st_ino) << "as it was";
      EXPECT_EQ(after.st_size, before.st_size);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.removed ? 0 : 1) << "nothing aside";
    if (held >= 0) close(held);
  }
}

// A copy that hangs while it holds the lock: the save gives up after its wait, says who holds the lock and leaves
// the file as it was.
TEST(ScoreLock, LockOfAHungCopyFailsTheSaveAfterTheWait) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const QByteArray old = "\"Ece\",30\r\n";
  writeBytes(path, old);
  const pid_t child = holdLockInChild(path);
  ASSERT_GT(child, 0);

  const auto start = std::chrono::steady_clock::now();
  const SaveResult saved =
      saveScore(readTable(path), path, QStringLiteral("Deniz"), 70, upTo(std::chrono::milliseconds(150)));
  const auto waited = std::chrono::steady_clock::now() - start;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  EXPECT_EQ(saved.outcome, SaveResult::Failed);
  EXPECT_TRUE(saved.error.startsWith(QStringLiteral("Skor dosyasını başka bir Tarvelo kaydediyor: ")))
      << saved.error.toStdString();
  EXPECT_TRUE(saved.error.contains(QStringLiteral("süreç %1").arg(child))) << saved.error.toStdString();
  EXPECT_GE(waited, std::chrono::milliseconds(150)) << "it waited for the other copy";
  EXPECT_EQ(readBytes(path), old);
  RecordProperty("waited_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()));
}

// Eight copies save twenty results each into one folder at once while another reads the file over and over: every
// read finds a whole file, and in the end the file holds exactly the ten best of all the results.
TEST(ScoreLock, ManyCopiesAtOnceKeepTheTenBest) {
  constexpr int kCopies = 8, kSaves = 20;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  // Distinct scores, so that the ten best are one set whatever the order of the saves.
  std::vector<int16_t> scores(kCopies * kSaves);
  std::iota(scores.begin(), scores.end(), int16_t(1));
  std::shuffle(scores.begin(), scores.end(), std::mt19937(17));

  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (int copy = 0; copy < kCopies; ++copy) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      for (int i = 0; i < kSaves; ++i) {
        const int16_t skor = scores[copy * kSaves + i];
        const SkorTablosu atEnd = readTable(path);  // the end of this copy's game
        if (rankFor(atEnd, skor) == 0) continue;
        const SaveResult r =
            saveScore(atEnd, path, QStringLiteral("K%1").arg(skor), skor, upTo(std::chrono::seconds(30)));
        if (r.outcome == SaveResult::Failed) _exit(1);
      }
      _exit(0);
    }
    children.push_back(child);
  }

  int reads = 0, wholeReads = 0;
  std::string bad;
  for (size_t running = children.size(); running > 0;) {
    const QByteArray now = readBytes(path);
    ++reads;
    if (!now.isEmpty()) {
      if (isWholeFile(now))
        ++wholeReads;
      else if (bad.empty())
        bad = now.toStdString();
    }
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a copy failed a save: " << status;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(bad.empty()) << "a reader saw a partial file: " << bad;

  std::vector<int16_t> best = scores;
  std::sort(best.begin(), best.end(), std::greater<>());
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += "[K" + std::to_string(best[i]) + " " + std::to_string(best[i]) + "]";
  EXPECT_EQ(show(readBytes(path)), expected);
  EXPECT_FALSE(QFileInfo::exists(lockFileOf(path)));
  RecordProperty("reads", reads);
  RecordProperty("whole_reads", wholeReads);
  RecordProperty("ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}
