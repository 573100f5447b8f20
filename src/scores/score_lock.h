// Saving a result into "skor.dat" when several copies of the program share one score folder (a school share):
// each save takes the folder's lock, reads the file again and inserts its result into what it finds.
#pragma once

#include <sys/stat.h>

#include <QDateTime>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>

#include "score_file.h"

namespace scores {

// How long a save waits for another copy's save to end. A save holds the lock for the time of one read and one
// atomic write, well under a second even on a slow share; a lock held longer belongs to a copy that hangs.
inline constexpr std::chrono::milliseconds kLockWait{4000};
// A lock file this old belongs to a copy that is gone, even when the lock file cannot tell it: a lock of another
// machine (one that was switched off in the middle of a save) is only ever recognised by its age. A lock of a
// process of this machine that no longer runs is taken over at once.
inline constexpr std::chrono::milliseconds kStaleLock{30000};
// A copy that takes the lock writes who it is into the lock file at once: a lock file that stays empty (or holds
// what no copy writes) this long belongs to a copy killed between creating it and writing it.
inline constexpr std::chrono::milliseconds kStaleEmptyLock{2000};

// The lock file beside the score file: "skor.dat.lock". It records the process, the program and the machine that
// hold it, so that copies on other machines sharing the folder see whose it is.
QString lockFileOf(const QString& scorePath);

// How a save waits for the lock: how long at most, how a pause between two attempts is spent and what time it is
// (by which the age of a lock file is judged). The wait is counted in the pauses asked for, so that a test with
// pauses of its own decides how much time passes.
struct LockWaiting {
  std::chrono::milliseconds limit = kLockWait;
  // Null: the thread sleeps. The program keeps its windows painting instead.
  std::function<void(std::chrono::milliseconds)> pause;
  // Null: the system's clock.
  std::function<QDateTime()> now;
};

// Removes the lock file at `lockPath` that was judged abandoned when it was looked at as `seen`, and nothing
// else: not a lock file another copy has made in its place since, not one written to since, not one a living copy
// holds locked. True if it was removed.
bool removeAbandonedLock(const QString& lockPath, const struct stat& seen);

struct SaveResult {
  enum Outcome { Written, NotInTopTen, Failed };
  Outcome outcome = Failed;
  // Written: the table as saved and the rank the result got there. NotInTopTen: the table as the file holds it,
  // rank 0. Failed: nothing; the file is left as it was.
  Merged merged;
  QString error;  // Failed: the reason in Turkish
};

// Enters `name` with `skor` into the file at `path` as it is at this moment: under the lock it reads the file
// over `before` (the table as read at the end of the game, for the ranks the file does not hold), inserts the
// result with the ranking of the end of a game and rewrites the file atomically. A result that no longer reaches
// the top ten writes nothing. If another copy holds the lock for longer than the wait's limit, the save fails and
// leaves the file alone. A folder that cannot hold the lock file (read-only, full, or something that is not a
// lock file in its place: a folder, a device) is saved into as before, without the lock: the write then fails
// with its own reason, if it fails.
SaveResult saveScore(const SkorTablosu& before, const QString& path, const QString& name, int16_t skor,
                     const LockWaiting& waiting = {});

}  // namespace scores
