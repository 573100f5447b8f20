#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace media {

// The device that actually makes sound. Implementations: the Qt Multimedia one below, and test fakes.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Prepares the clip; a missing or unreadable file is silently nothing.
  virtual void open(const QString& path) = 0;
  virtual void play() = 0;  // from the current position; returns at once
  virtual void pause() = 0;
  virtual void close() = 0;     // stop and forget the clip
  std::function<void()> onEnd;  // raised on the UI thread when a playing clip reaches its end
};

// QMediaPlayer + QAudioOutput. Where there is no sound device the clip still "plays" for its length on a
// silent sink, so the end of a clip is reported exactly as it would be with sound.
std::unique_ptr<AudioOutput> makeSystemAudioOutput();

// Chooses Qt Multimedia's GStreamer backend unless the environment already named one. Call it before the
// QApplication is created.
void preferGStreamerBackend();

// The program's multimedia control (mmcStory, mmcKiz): DeviceType / FileName / Command words and the Done
// event.
class AudioPlayer {
 public:
  explicit AudioPlayer(std::unique_ptr<AudioOutput> out);
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  void setDeviceType(const QString&);
  void setFileName(const QString&);  // full path of the file the next open uses
  void setCommand(const QString&);   // "open", "play", "pause", "close" in any letter case; others ignored
  std::function<void()> done;        // once per clip that "play" started and that played to its end

 private:
  enum class State { Closed, Ready, Playing, Paused };
  void outputEnded();

  std::unique_ptr<AudioOutput> out_;
  QString deviceType_;
  QString fileName_;
  State state_ = State::Closed;
  // Bumped by every open and close: a Done queued for one clip is dropped once another clip has taken its
  // place.
  std::uint32_t generation_ = 0;
  // Parent of the queued Done deliveries, so none of them outlives the player.
  std::unique_ptr<QObject> context_;
};

}  // namespace media
