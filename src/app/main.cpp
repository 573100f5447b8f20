// Tarvelo: a waste-sorting game for children.

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/desktop.h"
#include "app/score_folder.h"
#include "app/signals.h"
#include "media/audio/audio_player.h"
#include "screens/screens.h"
#include "ui/fonts.h"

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

  app::Desktop desktop(app::scoreFolder(QCoreApplication::applicationDirPath(), app::userDataFolder()));
  ui::Program program(desktop.services, screens::makeScreen);
  program.start();
  return app.exec();
}
