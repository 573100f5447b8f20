// The part of the audio output that needs Qt Multimedia: a module of its own, loaded on demand (see qt_audio.h).

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>

#include "qt_audio.h"

namespace media {
namespace {

class QtClip final : public Clip {
 public:
  explicit QtClip(const QString& path) : player_(new QMediaPlayer) {
    auto* sink = new QAudioOutput(player_);
    player_->setAudioOutput(sink);
    QObject::connect(player_, &QMediaPlayer::mediaStatusChanged, player_, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) tell(onLoaded);
      if (s == QMediaPlayer::EndOfMedia) tell(onEnded);
    });
    QObject::connect(player_, &QMediaPlayer::errorOccurred, player_,
                     [this](QMediaPlayer::Error, const QString&) { tell(onFailed); });
    player_->setSource(QUrl::fromLocalFile(path));
  }

  ~QtClip() override {
    *alive_ = false;
    // Cut off at once: no status change of this clip may reach the owner after it is gone.
    player_->disconnect();
    player_->stop();
    // Gone from within one of its own signals: the player is still inside it.
    if (inSignal_) {
      player_->deleteLater();
    } else {
      delete player_;
    }
  }

  QtClip(const QtClip&) = delete;
  QtClip& operator=(const QtClip&) = delete;

  void play() override { player_->play(); }
  void pause() override { player_->pause(); }
  qint64 position() const override { return player_->position(); }

 private:
  void tell(const std::function<void()>& callback) {
    if (!callback) return;
    const std::function<void()> call = callback;  // the owner may destroy this clip, and the callback with it
    const std::shared_ptr<bool> alive = alive_;
    inSignal_ = true;
    call();
    if (*alive) inSignal_ = false;
  }

  QMediaPlayer* player_;
  bool inSignal_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class QtEffect final : public Effect {
 public:
  explicit QtEffect(const QString& path) { sound_.setSource(QUrl::fromLocalFile(path)); }
  // Started over when it comes again while still sounding: two quick catches give two chimes.
  void play() override {
    sound_.stop();
    sound_.play();
  }

 private:
  QSoundEffect sound_;
};

bool hasOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

std::unique_ptr<Clip> open(const QString& path) { return std::make_unique<QtClip>(path); }

std::unique_ptr<Effect> effect(const QString& path) { return std::make_unique<QtEffect>(path); }

}  // namespace
}  // namespace media

extern "C" Q_DECL_EXPORT const media::QtAudio* tarveloQtAudio() {
  static const media::QtAudio audio{&media::hasOutput, &media::open, &media::effect};
  return &audio;
}
