// Tarvelo: a waste-sorting game for children.

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <chrono>

#include "media/audio/audio_player.h"
#include "app/score_folder.h"
#include "app/signals.h"
#include "screens/screens.h"
#include "ui/fonts.h"
#include "ui/view.h"

namespace {

// The program's own random numbers: SplitMix64, reseeded from the clock at the start of every game.
class ClockRandom : public ui::Random {
 public:
  void Randomize() override {
    gen_.seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
  }
  double Rnd() override { return gen_.next(); }

 private:
  ui::SplitMix64 gen_{uint64_t(std::chrono::system_clock::now().time_since_epoch().count())};
};

}  // namespace

int main(int argc, char** argv) {
  media::preferGStreamerBackend();
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvelo"));
  app.setQuitOnLastWindowClosed(false);  // the program ends when its last screen is unloaded
  app::installTerminationHandling(app);  // SIGTERM, SIGINT: close the boxes, leave the event loop with 0

  // Qt's own dialog buttons in Turkish ("Tamam", "İptal").
  QTranslator qtTurkish;
  if (qtTurkish.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTurkish);
  ui::installFonts();

  ClockRandom random;
  ui::WidgetDialogs dialogs;
  ui::WidgetViews views;
  ui::Program::Services services;
  services.folder = QCoreApplication::applicationDirPath();
  services.scoreFolder = app::scoreFolder(services.folder, app::userDataFolder());
  services.random = &random;
  services.dialogs = &dialogs;
  services.views = &views;
  services.audio = [] { return media::makeSystemAudioOutput(); };
  services.quit = [] { QCoreApplication::exit(0); };
  services.runtimeError = [](const QString& what) {
    qCritical("Tarvelo: run-time error: %s", qPrintable(what));
    QCoreApplication::exit(1);
  };
  ui::Program program(services, screens::makeScreen);
  program.start();
  return app.exec();
}
