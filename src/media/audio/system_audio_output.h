#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "audio_player.h"

namespace media {

// Which sink the system output sounds a clip on. The program always uses Automatic: the sound device through
// Qt Multimedia when there is one, otherwise a silent timer that runs for the clip's length.
enum class SinkChoice { Automatic, QtPlayer, SilentTimer };

// The silent sink's time: one wake-up the given milliseconds after a start, and the time since that start. The
// program's runs on the steady clock and a precise timer of the event loop; tests step one by hand.
class SilentClock {
 public:
  virtual ~SilentClock() = default;
  virtual void start(std::int64_t ms) = 0;  // the wake-up comes `ms` from now; an earlier one is called off
  virtual void stop() = 0;                  // no wake-up
  virtual std::int64_t elapsedMs() const = 0;
  std::function<void()> onWake;
};

// `clock` null: the program's clock.
std::unique_ptr<AudioOutput> makeSystemAudioOutput(SinkChoice choice, std::unique_ptr<SilentClock> clock = nullptr);

}  // namespace media
