// What a save of a result costs: the lock alone, the atomic rewrite alone, and the whole save (lock, read, merge,
// atomic write with its two flushes to disk) into a folder no other copy uses, and into one where a second process
// saves all the time.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLockFile>
#include <QTemporaryDir>

#include "score_lock.h"

using namespace scores;

// A wait of at most `limit`, in the program's own pauses.
static LockWaiting upTo(std::chrono::milliseconds limit) {
  LockWaiting w;
  w.limit = limit;
  return w;
}

static void LockAndUnlock(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  for (auto _ : state) {
    QLockFile lock(lockFileOf(path));
    benchmark::DoNotOptimize(lock.tryLock(0));
  }
}
BENCHMARK(LockAndUnlock)->Unit(benchmark::kMicrosecond);

// The atomic rewrite alone, as a save was before copies shared a folder.
static void RewriteAlone(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  SkorTablosu table;
  table.ad[1] = QStringLiteral("Deniz");
  for (auto _ : state) {
    table.skor[1] = int16_t(state.iterations());
    if (!writeScoreFile(table, path)) state.SkipWithError("the write failed");
  }
}
BENCHMARK(RewriteAlone)->Unit(benchmark::kMillisecond);

static void SaveAlone(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  int16_t skor = 0;
  for (auto _ : state) {
    const SaveResult r = saveScore(SkorTablosu{}, path, QStringLiteral("Deniz"), ++skor);
    if (r.outcome == SaveResult::Failed) state.SkipWithError("the save failed");
  }
}
BENCHMARK(SaveAlone)->Unit(benchmark::kMillisecond);

// Another process saves into the same folder without pause: the time includes the waits for its lock.
static void SaveBesideAnotherCopy(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  const pid_t other = fork();
  if (other == 0) {
    for (int16_t skor = 1;; skor = int16_t(skor % 30000 + 1))
      saveScore(SkorTablosu{}, path, QStringLiteral("Öteki"), skor, upTo(std::chrono::seconds(60)));
  }
  int16_t skor = 0;
  for (auto _ : state) {
    const SaveResult r =
        saveScore(SkorTablosu{}, path, QStringLiteral("Deniz"), ++skor, upTo(std::chrono::seconds(60)));
    if (r.outcome == SaveResult::Failed) state.SkipWithError("the save failed");
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}
BENCHMARK(SaveBesideAnotherCopy)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
