#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace media {

// A clip on the sound device. Its callbacks come from the event loop; the owner may destroy the clip from within
// one of them.
class Clip {
 public:
  virtual ~Clip() = default;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual qint64 position() const = 0;
  std::function<void()> onLoaded, onEnded, onFailed;
};

// A short sound effect, kept decoded on the sound device: play() returns at once and starts it over.
class Effect {
 public:
  virtual ~Effect() = default;
  virtual void play() = 0;
};

// Qt Multimedia, built into a module of its own (tarvelo-qtaudio beside the program): it and the thirty libraries
// under it (PulseAudio, codecs, Kerberos, the network module) are loaded only when a clip may be heard, so a
// machine without a sound server never maps them.
struct QtAudio {
  bool (*hasOutput)();  // the system has a sound device
  std::unique_ptr<Clip> (*open)(const QString& path);
  std::unique_ptr<Effect> (*effect)(const QString& path);  // a 16-bit WAV file; a missing one stays silent
};

// The module's entry, or nullptr when it is missing or cannot be loaded. Loaded once.
const QtAudio* qtAudio();

}  // namespace media
