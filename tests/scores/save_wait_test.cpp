// A save that waits for another copy of the program, seen from the window: the game screen stays painted while
// the top-ten entry waits for the score folder's lock, and the entry then goes on as always.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLockFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>

#include "app/desktop.h"
#include "scores/ilkOnKontrol.h"
#include "scores/score_lock.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/view.h"

namespace {

using namespace std::chrono_literals;

// The real windows (offscreen), the program's own pause, and a lock wait short enough for a test.
struct SaveWait : testing::Test, testing_support::TestProgram {
  SaveWait() : TestProgram(&views, QCoreApplication::applicationDirPath()) {
    services.scoreFolder = folder.path();
    services.scoreLockWait = 300ms;
    services.pause = app::pauseAnswering;
    program = std::make_unique<ui::Program>(services, screens.factory());
  }
  QTemporaryDir folder;
  ui::WidgetViews views;
};

// Another copy holds the lock the whole time: the window paints every update asked of it during the wait, and after
// the wait the failure box, the unload of the game screen and the score screen come as they always do.
TEST_F(SaveWait, TheWindowPaintsWhileTheSaveWaitsForTheLock) {
  QLockFile otherCopy(folder.filePath(QStringLiteral("skor.dat.lock")));
  ASSERT_TRUE(otherCopy.tryLock(0));
  ui::Screen& game = show(QStringLiteral("frmOyun"));
  testing_support::settle();
  // The end of a game: its timers are stopped before the top-ten entry.
  game.get<ui::Timer>(QStringLiteral("tmrHareket")).setEnabled(false);
  game.get<ui::Timer>(QStringLiteral("tmrSec")).setEnabled(false);
  screens.mdlMain.Skor = 5;

  QPointer<ui::ScreenView> view = game.view();
  ASSERT_TRUE(view);
  testing_support::PaintSpy spy;
  view->installEventFilter(&spy);
  QTimer repaint;
  QObject::connect(&repaint, &QTimer::timeout, [&] {
    if (view) view->update();
  });
  repaint.start(20);
  program->event([&] { scores::ilkOnKontrol(game, screens.mdlMain); });
  const int paintsDuringTheWait = spy.paints;
  repaint.stop();

  EXPECT_GE(paintsDuringTheWait, 5) << "a wait of 300 ms with an update asked every 20 ms";
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_EQ(dialogs.shown[1].kind, QStringLiteral("input"));
  EXPECT_TRUE(dialogs.shown[2].text.startsWith(
      QStringLiteral("Skorlar kaydedilemedi: Skor dosyasını başka bir Tarvelo kaydediyor: ")))
      << dialogs.shown[2].text.toStdString();
  EXPECT_FALSE(game.loaded());
  EXPECT_TRUE(program->screen(QStringLiteral("frmSkorlar")).loaded());
}

}  // namespace

TARVELO_GUI_MAIN(QApplication, testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS())
