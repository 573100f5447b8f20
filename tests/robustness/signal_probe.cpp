// signal_probe: the game's own screens, boxes and signal handling, driven to the point where a test sends it
// SIGTERM or SIGINT.
//
//   signal_probe MODE SCORE_FOLDER
//     menu     the main menu only                                              -> prints "ready"
//     message  a game ends with a top-ten score: the congratulations box       -> prints "ready" while it is open
//     name     the same, the box answered: the name box                        -> prints "ready" while it is open
//     failed   the name given, the save fails (SCORE_FOLDER cannot be written)
//              : the "Skorlar kaydedilemedi" box                                -> prints "ready" while it is open
// The game is ended the way a player would: five lost hearts, with the score set to 100 beforehand.

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/desktop.h"
#include "app/scripted.h"
#include "app/signals.h"
#include "game/frmOyun.h"
#include "screens/art.h"
#include "screens/screens.h"
#include "ui/view.h"

namespace {

void ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: signal_probe menu|message|name|failed SCORE_FOLDER\n");
    return 2;
  }
  const std::string mode = argv[1];
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  app::installTerminationHandling(app);
  screens::installArt();

  app::QueuedRandom random;
  app::Desktop desktop(QString::fromLocal8Bit(argv[2]), &random);
  screens::Screens screens;
  ui::Program program(desktop.services, screens.factory());
  desktop.dialogs.program = &program;
  desktop.dialogs.unanswered = app::boxLeftUnanswered;
  program.start();

  if (mode == "menu") {
    QTimer::singleShot(0, [] { ready(); });
    return app.exec();
  }

  // Watches the boxes (panels over the game's window) from inside their own event loops.
  bool announced = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    ui::Screen* game = program.existing("frmOyun");
    const ui::Panel* panel = game && game->loaded() ? game->panel() : nullptr;
    if (!panel || !panel->modal() || announced) return;
    const bool input = panel->contents().input;
    const bool message = !input;
    const bool saveFailed =
        message && panel->contents().lines.value(0).startsWith(QStringLiteral("Skorlar kaydedilemedi"));
    if ((mode == "message" && message) || (mode == "name" && input) || (mode == "failed" && saveFailed)) {
      announced = true;
      ready();
      return;
    }
    if (input) game->view()->findChild<QLineEdit*>()->setText(QStringLiteral("Ali"));
    program.event([&] { game->keyPressed(13, 0); });  // Enter: Tamam
  });
  watch.start(20);

  QTimer::singleShot(0, [&] {
    program.event([&] {
      ui::Screen& menu = program.screen("frmMain");
      menu.raiseClick(menu.control("imgButton", 4));
    });
    auto& game = program.form<game::FrmOyun>("frmOyun");
    program.event([&] {
      screens.mdlMain.Skor = 100;
      for (int i = 0; i < 5 && game.loaded(); ++i) game.canDegistir(game::FrmOyun::kCanGider);
    });
  });
  return app.exec();
}
