#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace media {

// Short sound effects (the game's), by the path of a WAV file. load() prepares them; play() returns at once,
// never waiting for the sound device, and a sound that cannot be played is skipped.
class SoundEffects {
 public:
  virtual ~SoundEffects() = default;
  virtual void load(const QStringList& paths) = 0;
  virtual void play(const QString& path) = 0;
};

// The effects on the system's sound device, through Qt Multimedia's low-latency sound effects in the audio module.
// Where no sound device answers (as with the clips, judged without loading the module when no sound server may
// answer), nothing is loaded and every play is skipped.
std::unique_ptr<SoundEffects> makeSystemSoundEffects();

}  // namespace media
