#pragma once

#include <cstdint>
#include <functional>

namespace ui {

// The pace of the platform's keyboard auto-repeat: a held key repeats first `delay` ms after it went down, then
// every `interval` ms. The defaults are the common desktop setting, for platforms that do not tell theirs.
struct RepeatRate {
  int delay = 500;
  int interval = 33;  // 30 a second

  // How many repeats have come once a key has been held for `held` ms; `atOnce`: at the interval from the start,
  // without the delay.
  int64_t repeatsAfter(int64_t held, bool atOnce = false) const {
    const int step = interval > 0 ? interval : 1;
    if (atOnce) return held / step;
    if (held < delay) return 0;
    return 1 + (held - delay) / step;
  }
};

// Repeats an action at the pace of a held key. One hold at a time: a start replaces the action that was repeating.
// `atOnce`: the repeats come at the interval from the start, without the keyboard's delay (a finger held on the
// field walks the child straight away).
class KeyRepeat {
 public:
  virtual ~KeyRepeat() = default;
  virtual void start(std::function<void()> repeat, bool atOnce) = 0;
  virtual void stop() = 0;
};

}  // namespace ui
