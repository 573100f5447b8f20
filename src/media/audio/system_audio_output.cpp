#include "system_audio_output.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTimer>
#include <algorithm>

#include "audio_player.h"
#include "mp3_length.h"
#include "qt_audio.h"
#include "sound_server.h"

namespace media {

const QtAudio* qtAudio() {
  static const QtAudio* const audio = []() -> const QtAudio* {
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/tarvelo-qtaudio.so"));
    using Entry = const QtAudio* (*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve("tarveloQtAudio"));
    return entry ? entry() : nullptr;
  }();
  return audio;
}

namespace {

// Without a sound device, GStreamer falls back to a fake sink that now and then runs a clip through at once
// instead of in its time, and Qt 6.4's FFmpeg backend crashes; so there the clip is timed by the clock alone.
bool silentWithoutDevice(SinkChoice choice) {
  switch (choice) {
    case SinkChoice::QtPlayer:
      return !qtAudio();
    case SinkChoice::SilentTimer:
      return true;
    case SinkChoice::Automatic:
      break;
  }
  // No sound server to be reached: Qt Multimedia would find no device, so it is not even loaded.
  if (!soundServerMayAnswer([](const char* name) { return qEnvironmentVariable(name); })) return true;
  const QtAudio* qt = qtAudio();
  return !qt || !qt->hasOutput();
}

class SteadyClock final : public SilentClock {
 public:
  SteadyClock() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // a coarse timer may be 5% off over a 40-second clip
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { onWake(); });
  }
  void start(std::int64_t ms) override {
    since_.start();
    timer_.start(int(ms));
  }
  void stop() override { timer_.stop(); }
  std::int64_t elapsedMs() const override { return since_.elapsed(); }

 private:
  QTimer timer_;
  QElapsedTimer since_;
};

class SystemAudioOutput final : public AudioOutput {
 public:
  SystemAudioOutput(SinkChoice choice, std::unique_ptr<SilentClock> clock)
      : choice_(choice), clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()) {
    clock_->onWake = [this] { silentEnded(); };
  }

  ~SystemAudioOutput() override { close(); }

  void open(const QString& path) override {
    close();
    lengthMs_ = mp3LengthMs(path);
    remainingMs_ = lengthMs_;
    if (silentWithoutDevice(choice_)) {
      silent_ = true;
    } else {
      createClip(path);
    }
  }

  void play() override {
    if (playing_) return;
    if (silent_) {
      if (lengthMs_ < 0) return;  // nothing readable: nothing plays and nothing ends
      if (remainingMs_ <= 0) remainingMs_ = lengthMs_;
      playing_ = true;
      clock_->start(remainingMs_);
    } else if (clip_) {
      playing_ = true;
      clip_->play();
    }
  }

  void pause() override {
    if (!playing_) return;
    playing_ = false;
    if (silent_) {
      clock_->stop();
      remainingMs_ = std::max<std::int64_t>(0, remainingMs_ - clock_->elapsedMs());
    } else if (clip_) {
      clip_->pause();
    }
  }

  std::int64_t position() const override {
    if (clip_) return clip_->position();
    if (!silent_ || lengthMs_ < 0) return -1;
    const std::int64_t left = playing_ ? remainingMs_ - clock_->elapsedMs() : remainingMs_;
    return std::clamp<std::int64_t>(lengthMs_ - left, 0, lengthMs_);
  }

  void close() override {
    playing_ = false;
    silent_ = false;
    clock_->stop();
    lengthMs_ = remainingMs_ = -1;
    clip_.reset();  // cut off at once, even from within the end of its own clip
  }

 private:
  void createClip(const QString& path) {
    // One clip object per opened clip, so that nothing still queued for the last clip is taken for this one.
    clip_ = qtAudio()->open(path);
    loaded_ = false;
    clip_->onLoaded = [this] { loaded_ = true; };
    clip_->onEnded = [this] {
      if (!playing_) return;
      playing_ = false;
      if (onEnd) onEnd();
    };
    clip_->onFailed = [this] { clipFailed(); };
  }

  // A clip that could be read but not sounded (the sound device went away or refused it) goes on silently,
  // so that its end still comes at its time. A clip that could not be read stays silent for good.
  void clipFailed() {
    if (!clip_) return;
    const bool readable = loaded_ && lengthMs_ > 0;
    const std::int64_t position = clip_->position();
    clip_.reset();  // we are inside its own signal: it lets its player go once that is over
    if (!readable) {
      playing_ = false;
      return;
    }
    silent_ = true;
    remainingMs_ = std::max<std::int64_t>(0, lengthMs_ - position);
    if (playing_) clock_->start(remainingMs_);
  }

  void silentEnded() {
    if (!playing_) return;
    playing_ = false;
    remainingMs_ = 0;
    if (onEnd) onEnd();
  }

  const SinkChoice choice_;
  std::unique_ptr<Clip> clip_;
  bool loaded_ = false;
  bool playing_ = false;
  // The silent sink: the clip's length from its frames, run down by a clock that a pause stops.
  bool silent_ = false;
  std::int64_t lengthMs_ = -1;
  std::int64_t remainingMs_ = -1;
  std::unique_ptr<SilentClock> clock_;
};

}  // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput(SinkChoice choice, std::unique_ptr<SilentClock> clock) {
  return std::make_unique<SystemAudioOutput>(choice, std::move(clock));
}

std::unique_ptr<AudioOutput> makeSystemAudioOutput() { return makeSystemAudioOutput(SinkChoice::Automatic); }

}  // namespace media
