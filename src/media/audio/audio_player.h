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
  // Milliseconds from the clip's start to where it plays or holds now; -1 with no readable clip.
  virtual std::int64_t position() const = 0;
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
  // Whether a clip is playing now (not paused, not at its end); the captions follow it and position() below.
  virtual bool playing() const { return false; }
  // The clip that the last "open" opened, while it is open; empty otherwise.
  virtual QString openClip() const { return {}; }
  std::function<void()> done;  // once per clip that "play" started and that played to its end

  // The same player as the words give it, for what follows a clip (the pause button, captions): pause() holds a
  // playing clip where it is, as "pause"; resume() plays a held clip on from there, as "play" after "pause"; either
  // does nothing in another state.
  virtual void pause() = 0;
  virtual void resume() = 0;
  // A clip is open and held by a pause.
  virtual bool paused() const = 0;
  // Milliseconds from the open clip's start to where it plays or holds; -1 with no clip open.
  virtual std::int64_t position() const = 0;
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
  QString openClip() const override { return state_ == State::Closed ? QString() : openClip_; }
  void pause() override;
  void resume() override;
  bool paused() const override { return state_ == State::Paused; }
  std::int64_t position() const override;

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
