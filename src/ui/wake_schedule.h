#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace ui {

class Timer;

// Counts the ticks of one timer control against its window's clock. The window wakes when ticks are due and raises
// every tick due, in the order of their times; when the event loop falls behind, the missed ticks come at the next
// wake-up (at most ten more than the wake's own), so the game keeps its pace on a busy machine.
class TimerClock {
 public:
  explicit TimerClock(Timer& timer) : timer_(&timer) {}
  void start(qint64 now);
  void stop() { running_ = false; }
  bool running() const { return running_; }
  int interval() const;
  qint64 started() const { return start_; }
  // When the next tick is due, in milliseconds of the window's clock.
  qint64 nextDue() const { return start_ + (delivered_ + 1) * interval(); }
  // A long stall (a suspended machine) is not replayed in full: of the ticks due by `now`, a wake-up's own and ten
  // more are left.
  void skipStall(qint64 now);
  // Raises the next tick.
  void tick();

 private:
  Timer* timer_;
  qint64 start_ = 0;
  qint64 delivered_ = 0;
  bool running_ = false;
};

// When one window wakes up. One precise timer wakes the window for its timer controls and its movies alike, and
// what is due at a wake-up is shown in one picture. While a timer ticks faster than the picture rate (the game's
// movement), the wake-ups keep to a grid of that rate from the timer's start: its ticks come in whole batches, and a
// movie frame waits for the grid's next beat.
class WakeSchedule {
 public:
  // The picture rate while pieces fall: the 10 ms movement timer wakes the program 25 times a second with four
  // ticks each, and each picture shows them with any movie frame that came due in between.
  static constexpr int kPictureMilliseconds = 40;
  // A movie frame due this soon after a wake-up is shown by it, so that movies whose frames fall close together
  // (and a movie and a timer) share their pictures.
  static constexpr int kTogetherMilliseconds = 8;
  static constexpr qint64 kNever = std::numeric_limits<qint64>::max();

  // `clock`: the windows' clock, in milliseconds.
  explicit WakeSchedule(std::function<qint64()> clock) : clock_(std::move(clock)) {}
  qint64 now() const { return clock_(); }

  // A timer control of the window: its clock runs while the timer is enabled (started here if it is).
  TimerClock& add(Timer& timer);
  void stopAll();

  // The next wake-up, given when the first movie frame is due (kNever: none); -1 when nothing is due.
  qint64 next(qint64 firstMovieFrame) const;
  // The grid's next beat at or after `at`, or `at` itself when no timer sets a grid: a change made between two
  // beats that waits for the next one is shown with what that beat brings.
  qint64 beatAtOrAfter(qint64 at) const;
  // Raises every tick due by `now`, in the order of their times (a timer's own ticks and those of several timers).
  // Each tick is taken when it is raised, so that a box opened by one (whose event loop wakes the window again)
  // leaves the next ticks to the wake-ups it sees; a tick may also stop, restart or unload what follows: the ticks
  // stop once `gone` says so.
  void raiseDueTicks(qint64 now, const std::function<bool()>& gone);

 private:
  const TimerClock* beat() const;

  std::function<qint64()> clock_;
  std::vector<std::unique_ptr<TimerClock>> clocks_;
};

}  // namespace ui
