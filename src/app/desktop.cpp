#include "app/desktop.h"

#include <QCoreApplication>
#include <chrono>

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

Desktop::Desktop(const QString& scoreFolder, ui::Random* random) {
  services.folder = QCoreApplication::applicationDirPath();
  services.scoreFolder = scoreFolder;
  services.random = random ? random : &clockRandom;
  services.dialogs = &dialogs;
  services.views = &views;
  services.audio = [] { return media::makeSystemAudioOutput(); };
  services.quit = [] { QCoreApplication::exit(0); };
  services.runtimeError = [](const QString& what) {
    qCritical("Tarvelo: run-time error: %s", qPrintable(what));
    QCoreApplication::exit(1);
  };
}

}  // namespace app
