/*
 * Connects the game to the real platform: clock-seeded random numbers, a timer that repeats held
 * presses, a pause that keeps the windows painting, and the services the game calls. Desktop's
 * constructor fills `services` with callbacks and with raw pointers to its own members, so the
 * object must stay in place and outlive whatever uses them. The application object must exist by
 * then, since installing the arrow key filter goes through it.
 */
#include "app/desktop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>

#include "app/arrow_keys.h"
#include "app/key_repeat_rate.h"
#include "media/audio/audio_player.h"

namespace app {

namespace {
uint64_t clockSeed() {
  return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}
}  // namespace

ClockRandom::ClockRandom() : gen_(clockSeed()) {}

void ClockRandom::Randomize() { gen_.seed(clockSeed()); }

TimerKeyRepeat::TimerKeyRepeat(ui::RepeatRate rate) : rate_(rate) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // An interval of 0 would fire on every pass of the event loop, hence the floor of 1 ms.
    timer_.setInterval(std::max(1, rate_.interval));  // after the first repeat, the rate
    auto repeat = repeat_;                            // a repeat may stop the repeating
    if (repeat) repeat();
  });
}

void TimerKeyRepeat::start(std::function<void()> repeat, bool atOnce) {
  repeat_ = std::move(repeat);
  timer_.start(std::max(1, atOnce ? rate_.interval : rate_.delay));
}

void TimerKeyRepeat::stop() {
  timer_.stop();
  repeat_ = nullptr;
}

void pauseAnswering(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Desktop::Desktop(const QString& scoreFolder, ui::Random* random)
    : keyRepeat(platformRepeatRate()), effects(media::makeSystemSoundEffects()) {
  repeatKeyDownsAlone();
  deliverArrowKeysDirectly();
  services.folder = QCoreApplication::applicationDirPath();
  services.scoreFolder = scoreFolder;
  services.random = random ? random : &clockRandom;
  services.dialogs = &dialogs;
  services.views = &views;
  services.keyRepeat = &keyRepeat;
  services.audio = [](const QString&) { return std::make_unique<media::AudioPlayer>(media::makeSystemAudioOutput()); };
  services.pause = pauseAnswering;
  services.effects = effects.get();
  services.quit = [] { QCoreApplication::exit(0); };
  // exit() only asks the event loop to return with 1: the code that reported the error goes on
  // running until then.
  services.runtimeError = [](const QString& what) {
    qCritical("Tarvelo: run-time error: %s", qPrintable(what));
    QCoreApplication::exit(1);
  };
}

}  // namespace app
