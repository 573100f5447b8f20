#include "score_lock.h"

#include <fcntl.h>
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

// Looked at before QLockFile reads the lock file, which it opens in a way that would wait forever for a pipe.
LockState lockState(const QLockFile& lock, const QString& lockPath, const QDateTime& now) {
  struct stat st {};
  if (::lstat(QFile::encodeName(lockPath).constData(), &st) != 0) return LockState::Free;
  if (!S_ISREG(st.st_mode)) return LockState::NotALock;
  qint64 pid = 0;
  QString host, app;
  if (lock.getLockInfo(&pid, &host, &app)) return LockState::Held;  // the owner's age rules are QLockFile's
  const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).addMSecs(st.st_mtim.tv_nsec / 1000000);
  return modified.msecsTo(now) > kStaleEmptyLock.count() ? LockState::Abandoned : LockState::Held;
}

// Removes an abandoned lock file. QLockFile removes it only when no process holds it open any more (a copy that
// has just created it holds it from the first instant); one that this process may not open for that is removed
// as it is.
void removeAbandoned(QLockFile& lock, const QString& lockPath) {
  if (lock.removeStaleLockFile()) return;
  const QByteArray name = QFile::encodeName(lockPath);
  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);  // it could be opened, so it is held: leave it
    return;
  }
  if (errno == EACCES || errno == EPERM) ::unlink(name.constData());
}

enum class Taken { Locked, NoLockHere, TimedOut };

// Takes the lock of the score file, waiting for another copy's save as `waiting` says.
Taken takeLock(QLockFile& lock, const QString& lockPath, const LockWaiting& waiting) {
  const auto now = [&] { return waiting.now ? waiting.now() : QDateTime::currentDateTime(); };
  std::chrono::milliseconds waited{0};
  // One attempt at a time with short pauses of our own: QLockFile's own waiting doubles its sleep from 100 ms,
  // which would keep a copy waiting long after a save of a few milliseconds has ended. The jitter keeps copies that
  // started together from retrying in step.
  for (int quickRetries = 0;;) {
    const LockState state = lockState(lock, lockPath, now());
    if (state == LockState::NotALock) return Taken::NoLockHere;
    if (state == LockState::Abandoned) removeAbandoned(lock, lockPath);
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
