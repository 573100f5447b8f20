// Tarvelo: a waste-sorting game for children.

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

#include "app/desktop.h"
#include "app/options.h"
#include "app/process.h"
#include "app/score_folder.h"
#include "app/signals.h"
#include "screens/art.h"
#include "screens/screens.h"
#include "ui/view.h"

namespace {
int finish(const app::EarlyExit& exit) {
  std::fputs(exit.out.toLocal8Bit().constData(), stdout);
  std::fputs(exit.err.toLocal8Bit().constData(), stderr);
  return exit.code;
}
}  // namespace

int main(int argc, char** argv) {
  // The options need no display: help and a wrong option are answered before the application opens one.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  app::Options options;
  if (auto exit = app::readOptions(arguments, options)) return finish(*exit);

  app::prepareProcess(app::Display::Windows, options.fullScreen);
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tarvelo"));
  app.setQuitOnLastWindowClosed(false);  // the program ends when its last screen is unloaded
  app::installTerminationHandling(app);  // SIGTERM, SIGINT: close the boxes, leave the event loop with 0

  // Qt's own dialog buttons in Turkish ("Tamam", "İptal").
  QTranslator qtTurkish;
  if (qtTurkish.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTurkish);
  screens::installArt();

  app::Desktop desktop(app::scoreFolder(QCoreApplication::applicationDirPath(), app::userDataFolder()));
  desktop.views.setFullScreen(options.fullScreen);
  desktop.services.captionsOn = options.captions;
  desktop.services.soundsOn = options.sounds;
  screens::Screens screens;
  ui::Program program(desktop.services, screens.factory());
  desktop.dialogs.program = &program;
  desktop.dialogs.unanswered = app::boxLeftUnanswered;
  program.start();
  return app.exec();
}
