#include "score_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <thread>

namespace scores {

namespace {

// The reason of a save that found the lock held: who holds it (when the lock file tells) and how long the save
// waited.
QString busyReason(const QLockFile& lock, const QString& path, std::chrono::milliseconds waited) {
  qint64 pid = 0;
  QString host, app;
  const QString seconds = QLocale(QLocale::Turkish).toString(double(waited.count()) / 1000.0, 'g', 3);
  const QString holder =
      lock.getLockInfo(&pid, &host, &app)
          ? QStringLiteral("bilgisayar %1, süreç %2").arg(host.isEmpty() ? QStringLiteral("?") : host).arg(pid)
          : QStringLiteral("kilit dosyası %1").arg(QDir::toNativeSeparators(lockFileOf(path)));
  return QStringLiteral("Skor dosyasını başka bir Tarvelo kaydediyor: %1 (%2; %3 saniye beklendi)")
      .arg(QDir::toNativeSeparators(path), holder, seconds);
}

// What stands at the lock's path when the lock could not be taken.
enum class LockState {
  Free,       // nothing: the lock can be tried
  NotALock,   // a folder, a device, a pipe, a link: no lock file can ever be made there
  Abandoned,  // a lock file that names no owner and is older than kStaleEmptyLock
  Held,       // a lock file of a copy that may still be saving
};

struct LockLook {
  LockState state = LockState::Free;
  struct stat seen {};  // the lock file as it was looked at
};

// Looked at before QLockFile reads the lock file, which it opens in a way that would wait forever for a pipe.
LockLook lockState(const QLockFile& lock, const QString& lockPath, const QDateTime& now) {
  LockLook look;
  struct stat& st = look.seen;
  if (::lstat(QFile::encodeName(lockPath).constData(), &st) != 0) return look;
  look.state = LockState::NotALock;
  if (!S_ISREG(st.st_mode)) return look;
  look.state = LockState::Held;
  qint64 pid = 0;
  QString host, app;
  if (lock.getLockInfo(&pid, &host, &app)) return look;  // the owner's age rules are QLockFile's
  const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
  if (modified.msecsTo(now) > kStaleEmptyLock.count()) look.state = LockState::Abandoned;
  return look;
}

// Whether `now` is still the very file `seen` was: the same inode, neither written, renamed nor linked since. An
// inode number alone could be that of a new lock file made where a removed one was.
bool sameFile(const struct stat& seen, const struct stat& now) {
  const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return seen.st_dev == now.st_dev && seen.st_ino == now.st_ino && seen.st_size == now.st_size &&
         same(seen.st_mtim, now.st_mtim) && same(seen.st_ctim, now.st_ctim);
}

// Locks an open lock file the two ways QLockFile locks the one it holds: flock for this machine, a record lock for
// a network share, where flock may reach no further than this machine. False if a living copy holds either.
bool lockAsQtDoes(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_SETLK, &whole) == 0;
}

enum class Taken { Locked, NoLockHere, TimedOut };

// Takes the lock of the score file, waiting for another copy's save as `waiting` says.
Taken takeLock(QLockFile& lock, const QString& lockPath, const LockWaiting& waiting) {
  const auto now = [&] { return waiting.now ? waiting.now() : QDateTime::currentDateTime(); };
  std::chrono::milliseconds waited{0};
  // One attempt at a time with short pauses of our own: QLockFile's own waiting doubles its sleep from 100 ms,
  // which would keep a copy waiting long after a save of a few milliseconds has ended. The jitter keeps copies that
  // started together from retrying in step.
  struct stat suspect {};  // the lock file judged abandoned at the last look, if it was
  bool suspected = false;
  for (int quickRetries = 0;;) {
    const LockLook look = lockState(lock, lockPath, now());
    LockState state = look.state;
    if (state == LockState::NotALock) return Taken::NoLockHere;
    // An empty lock file is judged abandoned by its age on two looks a pause apart. A copy making its lock right
    // now has it empty for a moment, and on a shared folder whose clock is behind ours that moment can look old;
    // by the second look that copy has written who it is.
    if (state == LockState::Abandoned) {
      if (suspected && sameFile(suspect, look.seen)) {
        removeAbandonedLock(lockPath, look.seen);
      } else {
        state = LockState::Held;
        suspect = look.seen;
      }
    }
    suspected = look.state == LockState::Abandoned;
    // A lock whose owner is named is QLockFile's to judge: a process of this machine that is gone, or a lock of
    // another machine older than kStaleLock, is taken over here.
    if (lock.tryLock(0)) return Taken::Locked;
    if (lock.error() != QLockFile::LockFailedError) return Taken::NoLockHere;  // read-only or full folder
    // Free or abandoned a moment ago, and another copy was quicker: its lock is looked at again at once.
    if (state != LockState::Held && quickRetries++ < 8) continue;
    if (waited >= waiting.limit) return Taken::TimedOut;
    const std::chrono::milliseconds pause =
        std::min(std::chrono::milliseconds(QRandomGenerator::global()->bounded(5, 25)), waiting.limit - waited);
    if (waiting.pause)
      waiting.pause(pause);
    else
      std::this_thread::sleep_for(pause);
    waited += pause;
  }
}

}  // namespace

// Removes the lock file judged abandoned, and nothing else. Between the look and the removal another copy may
// have removed it and made a lock of its own in its place; removing by name would throw that copy's lock away and
// let two copies save at once, and one score would be lost. So the file is opened and checked to be the one that
// was looked at; it is locked as QLockFile locks its own (a copy that still holds it open and locked is alive);
// it is moved aside under a name of this process's own, and only if what was moved is that file is it removed. A
// lock file this process may not open is removed as it is, if it is still the one looked at.
bool removeAbandonedLock(const QString& lockPath, const struct stat& seen) {
  const QByteArray name = QFile::encodeName(lockPath);
  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    return (errno == EACCES || errno == EPERM) && ::lstat(name.constData(), &st) == 0 && sameFile(seen, st) &&
           ::unlink(name.constData()) == 0;
  }
  bool removed = false;
  if (::fstat(fd, &st) == 0 && sameFile(seen, st) && lockAsQtDoes(fd)) {
    const QByteArray aside = name + ".abandoned." + QByteArray::number(::getpid()) + '.' +
                             QByteArray::number(QRandomGenerator::global()->generate());
    struct stat moved {};
    if (::rename(name.constData(), aside.constData()) == 0) {
      // The open file keeps its inode from being reused, and the move changed its times: the inode tells.
      if (::lstat(aside.constData(), &moved) == 0 && moved.st_dev == st.st_dev && moved.st_ino == st.st_ino) {
        removed = ::unlink(aside.constData()) == 0;
      } else {
        // Another copy's lock was there by now: it goes back, unless a lock has been made at the name meanwhile.
        if (::link(aside.constData(), name.constData()) == 0 || errno == EEXIST) ::unlink(aside.constData());
      }
    }
  }
  ::close(fd);
  return removed;
}

QString lockFileOf(const QString& scorePath) { return scorePath + QStringLiteral(".lock"); }

SaveResult saveScore(const SkorTablosu& before, const QString& path, const QString& name, int16_t skor,
                     const LockWaiting& waiting) {
  SaveResult result;
  const QString lockPath = lockFileOf(path);
  QLockFile lock(lockPath);
  lock.setStaleLockTime(kStaleLock);
  if (takeLock(lock, lockPath, waiting) == Taken::TimedOut) {
    result.error = busyReason(lock, path, waiting.limit);
    return result;
  }

  result.merged = mergeScore(before, readScoreBytes(path), name, skor);
  if (result.merged.rank == 0) {
    result.outcome = SaveResult::NotInTopTen;
    return result;
  }
  result.outcome = writeScoreFile(result.merged.table, path, &result.error) ? SaveResult::Written : SaveResult::Failed;
  return result;
}

}  // namespace scores
