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
  virtual void close() = 0;  // stop and forget the clip
  // Where the open clip is, in milliseconds from its start (what has been heard of it); -1 when unknown.
  virtual std::int64_t position() const { return -1; }
  std::function<void()> onEnd;  // raised on the UI thread when a playing clip reaches its end
};

// QMediaPlayer + QAudioOutput. Where there is no sound device the clip still "plays" for its length on a
// silent sink, so the end of a clip is reported exactly as it would be with sound.
std::unique_ptr<AudioOutput> makeSystemAudioOutput();

// What a multimedia control (mmcStory, mmcKiz) drives: the words DeviceType, FileName and Command, and the Done
// event. The program drives an AudioPlayer; the scenario runner one that records the words it is given.
class AudioControl {
 public:
  virtual ~AudioControl() = default;
  virtual void setDeviceType(const QString&) = 0;
  virtual void setFileName(const QString&) = 0;  // full path of the file the next open uses
  virtual void setCommand(const QString&) = 0;
  // Whether a clip is playing now (not paused, not at its end), and where it is, in milliseconds from its start
  // (-1: unknown). The captions follow these.
  virtual bool playing() const { return false; }
  virtual std::int64_t position() const { return -1; }
  // The clip that the last "open" opened, while it is open; empty otherwise.
  virtual QString openClip() const { return {}; }
  std::function<void()> done;  // once per clip that "play" started and that played to its end
};

// The program's audio player: the control's words played on an AudioOutput (none: silent, no Done).
class AudioPlayer : public AudioControl {
 public:
  explicit AudioPlayer(std::unique_ptr<AudioOutput> out);
  ~AudioPlayer() override;
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  void setDeviceType(const QString&) override;
  void setFileName(const QString&) override;
  void setCommand(const QString&) override;  // "open", "play", "pause", "close" in any letter case; others ignored
  bool playing() const override { return state_ == State::Playing; }
  std::int64_t position() const override;
  QString openClip() const override { return state_ == State::Closed ? QString() : openClip_; }

 private:
  enum class State { Closed, Ready, Playing, Paused };
  void outputEnded();

  std::unique_ptr<AudioOutput> out_;
  QString deviceType_;
  QString fileName_;
  QString openClip_;
  State state_ = State::Closed;
  // Bumped by every open and close: a Done queued for one clip is dropped once another clip has taken its
  // place.
  std::uint32_t generation_ = 0;
  // Parent of the queued Done deliveries, so none of them outlives the player.
  std::unique_ptr<QObject> context_;
};

}  // namespace media
