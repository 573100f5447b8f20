#include "system_audio_output.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "audio_player.h"
#include "mp3_length.h"

namespace media {
namespace {

// Without a sound device, GStreamer falls back to a fake sink that now and then runs a clip through at once
// instead of in its time, and Qt 6.4's FFmpeg backend crashes; so there the clip is timed by the clock alone.
bool silentWithoutDevice(SinkChoice choice) {
  switch (choice) {
    case SinkChoice::QtPlayer:
      return false;
    case SinkChoice::SilentTimer:
      return true;
    case SinkChoice::Automatic:
      break;
  }
  return QMediaDevices::audioOutputs().isEmpty();
}

class SystemAudioOutput final : public AudioOutput {
 public:
  explicit SystemAudioOutput(SinkChoice choice) : choice_(choice) {
    silentTimer_.setSingleShot(true);
    silentTimer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may be 5% off over a 40-second clip
    QObject::connect(&silentTimer_, &QTimer::timeout, &silentTimer_, [this] { silentEnded(); });
  }

  ~SystemAudioOutput() override { close(); }

  void open(const QString& path) override {
    close();
    lengthMs_ = mp3LengthMs(path);
    remainingMs_ = lengthMs_;
    if (silentWithoutDevice(choice_)) {
      silent_ = true;
    } else {
      createPlayer(path);
    }
  }

  void play() override {
    if (playing_) return;
    if (silent_) {
      if (lengthMs_ < 0) return;  // nothing readable: nothing plays and nothing ends
      if (remainingMs_ <= 0) remainingMs_ = lengthMs_;
      playing_ = true;
      clock_.start();
      silentTimer_.start(int(remainingMs_));
    } else if (player_) {
      playing_ = true;
      player_->play();
    }
  }

  void pause() override {
    if (!playing_) return;
    playing_ = false;
    if (silent_) {
      silentTimer_.stop();
      remainingMs_ = std::max<std::int64_t>(0, remainingMs_ - clock_.elapsed());
    } else if (player_) {
      player_->pause();
    }
  }

  void close() override {
    playing_ = false;
    silent_ = false;
    silentTimer_.stop();
    lengthMs_ = remainingMs_ = -1;
    if (player_) {
      // Cut off at once: no status change of this clip may reach us after it is gone.
      player_->disconnect();
      player_->stop();
      // Closed from within the end of its own clip: the player is still inside its signal.
      if (inPlayerSignal_) {
        player_->deleteLater();
      } else {
        delete player_;
      }
      player_ = nullptr;
    }
  }

 private:
  void createPlayer(const QString& path) {
    // One player per opened clip, so that nothing still queued for the last clip is taken for this one.
    player_ = new QMediaPlayer;
    auto* sink = new QAudioOutput(player_);
    player_->setAudioOutput(sink);
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, player_, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) loaded_ = true;
      if (s == QMediaPlayer::EndOfMedia && playing_) {
        playing_ = false;
        inPlayerSignal_ = true;
        if (onEnd) onEnd();
        inPlayerSignal_ = false;
      }
    });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, player_,
                     [this](QMediaPlayer::Error, const QString&) { playerFailed(); });
    loaded_ = false;
    player_->setSource(QUrl::fromLocalFile(path));
  }

  // A clip that could be read but not sounded (the sound device went away or refused it) goes on silently,
  // so that its end still comes at its time. A clip that could not be read stays silent for good.
  void playerFailed() {
    if (!player_) return;
    const bool readable = loaded_ && lengthMs_ > 0;
    const std::int64_t position = player_->position();
    QMediaPlayer* failed = player_;
    player_ = nullptr;
    failed->disconnect();
    failed->deleteLater();  // we are inside its own signal
    if (!readable) {
      playing_ = false;
      return;
    }
    silent_ = true;
    remainingMs_ = std::max<std::int64_t>(0, lengthMs_ - position);
    if (playing_) {
      clock_.start();
      silentTimer_.start(int(remainingMs_));
    }
  }

  void silentEnded() {
    if (!playing_) return;
    playing_ = false;
    remainingMs_ = 0;
    if (onEnd) onEnd();
  }

  const SinkChoice choice_;
  QMediaPlayer* player_ = nullptr;
  bool loaded_ = false;
  bool playing_ = false;
  bool inPlayerSignal_ = false;
  // The silent sink: the clip's length from its frames, run down by a timer that a pause stops.
  bool silent_ = false;
  std::int64_t lengthMs_ = -1;
  std::int64_t remainingMs_ = -1;
  QTimer silentTimer_;
  QElapsedTimer clock_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput(SinkChoice choice) {
  return std::make_unique<SystemAudioOutput>(choice);
}

std::unique_ptr<AudioOutput> makeSystemAudioOutput() { return makeSystemAudioOutput(SinkChoice::Automatic); }

void preferGStreamerBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

}  // namespace media
