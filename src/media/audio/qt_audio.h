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

// Qt Multimedia, built into a module of its own (tarvelo-qtaudio beside the program): it and the thirty libraries
// under it (PulseAudio, codecs, Kerberos, the network module) are loaded only when a clip may be heard, so a
// machine without a sound server never maps them.
struct QtAudio {
  bool (*hasOutput)();  // the system has a sound device
  std::unique_ptr<Clip> (*open)(const QString& path);
};

// The module's entry, or nullptr when it is missing or cannot be loaded. Loaded once.
const QtAudio* qtAudio();

}  // namespace media
