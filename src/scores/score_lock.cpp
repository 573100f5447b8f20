#include "score_lock.h"

#include <QDir>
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

}  // namespace

QString lockFileOf(const QString& scorePath) { return scorePath + QStringLiteral(".lock"); }

SaveResult saveScore(const SkorTablosu& before, const QString& path, const QString& name, int16_t skor,
                     std::chrono::milliseconds lockWait) {
  using Clock = std::chrono::steady_clock;
  SaveResult result;
  QLockFile lock(lockFileOf(path));
  lock.setStaleLockTime(kStaleLock);
  const auto start = Clock::now();
  // One attempt at a time with short sleeps of our own: QLockFile's own waiting doubles its sleep from 100 ms,
  // which would keep a copy waiting long after a save of a few milliseconds has ended. The jitter keeps copies that
  // started together from retrying in step.
  while (!lock.tryLock(0)) {
    if (lock.error() != QLockFile::LockFailedError) break;  // no lock file possible here: go on without it
    const auto left = start + lockWait - Clock::now();
    if (left <= Clock::duration::zero()) {
      result.error = busyReason(lock, path, lockWait);
      return result;
    }
    const std::chrono::milliseconds pause{QRandomGenerator::global()->bounded(5, 25)};
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, left));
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
