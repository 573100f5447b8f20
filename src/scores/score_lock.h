// Saving a result into "skor.dat" when several copies of the program share one score folder (a school share):
// each save takes the folder's lock, reads the file again and inserts its result into what it finds.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

#include "score_file.h"

namespace scores {

// How long a save waits for another copy's save to end. A save holds the lock for the time of one read and one
// atomic write, well under a second even on a slow share; a lock held longer belongs to a copy that hangs.
inline constexpr std::chrono::milliseconds kLockWait{4000};
// A lock file this old belongs to a copy that is gone, even when the lock file cannot tell it: a lock of another
// machine (one that was switched off in the middle of a save) is only ever recognised by its age. A lock of a
// process of this machine that no longer runs is taken over at once.
inline constexpr std::chrono::milliseconds kStaleLock{30000};

// The lock file beside the score file: "skor.dat.lock". It records the process, the program and the machine that
// hold it, so that copies on other machines sharing the folder see whose it is.
QString lockFileOf(const QString& scorePath);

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
// the top ten writes nothing. If another copy holds the lock for longer than `lockWait`, the save fails and
// leaves the file alone. A folder that cannot hold the lock file (read-only, full) is saved into as before,
// without the lock: the write then fails with its own reason.
SaveResult saveScore(const SkorTablosu& before, const QString& path, const QString& name, int16_t skor,
                     std::chrono::milliseconds lockWait = kLockWait);

}  // namespace scores
