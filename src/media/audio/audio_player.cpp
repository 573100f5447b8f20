#include "audio_player.h"

#include <QTimer>
#include <utility>

namespace media {

AudioPlayer::AudioPlayer(std::unique_ptr<AudioOutput> out)
    : out_(std::move(out)), context_(std::make_unique<QObject>()) {
  if (out_) out_->onEnd = [this] { outputEnded(); };
}

AudioPlayer::~AudioPlayer() {
  // The screen gives no command when it closes: the sound stops with its control, and no Done follows.
  context_.reset();
  if (out_) {
    out_->onEnd = nullptr;
    out_->close();
  }
}

void AudioPlayer::setDeviceType(const QString& type) {
  // Every clip is an mp3 and one decoder plays them all, so the kind is only remembered.
  deviceType_ = type;
}

void AudioPlayer::setFileName(const QString& path) { fileName_ = path; }

void AudioPlayer::setCommand(const QString& command) {
  if (!out_) return;
  const QString word = command.trimmed().toLower();
  if (word == QLatin1String("open")) {
    // Opening again, the same file or another, leaves the new clip ready at its start.
    ++generation_;
    out_->open(fileName_);
    openClip_ = fileName_;
    state_ = State::Ready;
  } else if (word == QLatin1String("play")) {
    if (state_ == State::Ready || state_ == State::Paused) {
      state_ = State::Playing;
      out_->play();
    }
  } else if (word == QLatin1String("pause")) {
    if (state_ == State::Playing) {
      out_->pause();
      state_ = State::Paused;
    }
  } else if (word == QLatin1String("close")) {
    if (state_ != State::Closed) {
      ++generation_;
      out_->close();
      state_ = State::Closed;
    }
  }
}

void AudioPlayer::pause() { setCommand(QStringLiteral("pause")); }

void AudioPlayer::resume() {
  if (state_ == State::Paused) setCommand(QStringLiteral("play"));
}

std::int64_t AudioPlayer::position() const {
  if (!out_ || state_ == State::Closed) return -1;
  return out_->position();
}

void AudioPlayer::outputEnded() {
  // Only a clip that is playing can end; a late end after a pause, a close or a new open is not ours.
  if (state_ != State::Playing) return;
  state_ = State::Ready;  // at its end; a further "play" starts it over
  const std::uint32_t generation = generation_;
  // Done always arrives as an event of its own, after the command that started the clip has returned.
  QTimer::singleShot(0, context_.get(), [this, generation] {
    if (generation == generation_ && done) done();
  });
}

}  // namespace media
