/*
 * Keeps each timer's ticks on a fixed line of times, start plus a whole number of intervals, so a
 * late wake-up never shifts later ticks. `next` takes the earliest of the movie frame and the
 * running clocks' ticks and rounds it up to the picture grid. At the wake-up, `raiseDueTicks`
 * first trims long stalls, then hands out the due ticks one at a time through `tick`.
 */
#include "ui/wake_schedule.h"

#include "ui/control.h"
#include "ui/program.h"

namespace ui {

namespace {
constexpr int kMaxCatchUpTicks = 10;
}

void TimerClock::start(qint64 now) {
  // Starting a running clock keeps its start and count; only a stop first gives it new tick times.
  if (running_) return;
  running_ = true;
  start_ = now;
  delivered_ = 0;
}

// At least 1, since the interval is a divisor in `skipStall`.
int TimerClock::interval() const { return std::max(1, timer_->Interval()); }

void TimerClock::skipStall(qint64 now) {
  const qint64 due = (now - start_) / interval();
  // At 10 ms this is 10 + 4 = 14: with 100 ticks due and none delivered, the count jumps to 86. At
  // 1000 ms, 40 / 1000 is 0, so the wake's own share is raised to 1.
  const qint64 most = kMaxCatchUpTicks + std::max(1, WakeSchedule::kPictureMilliseconds / interval());
  if (due - delivered_ > most) delivered_ = due - most;
}

void TimerClock::tick() {
  ++delivered_;
  Timer* t = timer_;
  Screen& s = t->screen();
  // A tick of a disabled timer or an unloaded screen is counted but raises nothing.
  if (s.loaded() && t->Enabled()) s.program().event([&] { s.raiseTimer(*t); });
}

// ---------------------------------------------------------------------------------------------------------------

TimerClock& WakeSchedule::add(Timer& timer) {
  clocks_.push_back(std::make_unique<TimerClock>(timer));
  TimerClock& clock = *clocks_.back();
  if (timer.Enabled()) clock.start(now());
  return clock;
}

void WakeSchedule::stopAll() {
  for (auto& clock : clocks_) clock->stop();
}

const TimerClock* WakeSchedule::beat() const {
  // The first timer faster than the pictures sets their grid.
  for (const auto& c : clocks_)
    if (c->running() && c->interval() < kPictureMilliseconds) return c.get();
  return nullptr;
}

qint64 WakeSchedule::beatAtOrAfter(qint64 at) const {
  const TimerClock* grid = beat();
  if (!grid) return at;
  // The first beat at or after `at`: a timer tick is never early.
  const qint64 since = at - grid->started();
  // Rounds up: 41 ms after the start gives (41 + 39) / 40 = 2 beats, so 80 ms; exactly 40 gives 1.
  const qint64 beats = since <= 0 ? 0 : (since + kPictureMilliseconds - 1) / kPictureMilliseconds;
  return grid->started() + beats * kPictureMilliseconds;
}

qint64 WakeSchedule::next(qint64 firstMovieFrame) const {
  qint64 next = firstMovieFrame;
  for (const auto& c : clocks_)
    if (c->running()) next = std::min(next, c->nextDue());
  return next == kNever ? -1 : beatAtOrAfter(next);
}

void WakeSchedule::raiseDueTicks(qint64 now, const std::function<bool()>& gone) {
  for (const auto& c : clocks_)
    if (c->running()) c->skipStall(now);
  while (!gone()) {
    TimerClock* first = nullptr;
    // Searched afresh for each tick, because the last one may have started or stopped clocks. On
    // equal times the timer added first goes first.
    for (const auto& c : clocks_)
      if (c->running() && c->nextDue() <= now && (!first || c->nextDue() < first->nextDue())) first = c.get();
    if (!first) break;
    first->tick();
  }
}

}  // namespace ui
