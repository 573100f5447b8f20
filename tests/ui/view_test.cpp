// The view at any scale: full screen and back, the picture scaled and centred, the pointer mapped back to the
// picture, the close button, and movies repainting only what they change.

#include "ui/view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include "game/frmOyun.h"
#include "media/swf/swf.h"
#include "support/test_program.h"

namespace {

void settle(int ms = 60) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct PaintSpy : QObject {
  QRegion painted;
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(e)->region();
      ++paints;
    }
    return false;
  }
};

// The real windows, with movies from the build folder.
struct View : testing::Test, testing_support::TestProgram {
  View() : TestProgram(&views, QCoreApplication::applicationDirPath()) {
    services.quit = [this] { quit = true; };
    program = std::make_unique<ui::Program>(services, screens.factory());
  }
  ui::ScreenView& open(const QString& name) {
    show(name);
    settle();
    return *program->screen(name).view();
  }
  // The window point at the centre of a picture point (pixels), worked out from the screen's size alone.
  static QPoint expectedWindowPoint(const ui::ScreenView& v, QPointF picture) {
    const double s = std::min(v.width() / 640.0, v.height() / 480.0);
    const QPointF origin((v.width() - 640 * s) / 2, (v.height() - 480 * s) / 2);
    return (origin + picture * s).toPoint();
  }
  ui::WidgetViews views;
  bool quit = false;
};

TEST_F(View, ThePictureFillsTheScreenUniformlyAndTheBandsArePlain) {
  ui::ScreenView& v = open("frmMain");
  EXPECT_EQ(v.pictureRect(), QRect(0, 0, 640, 480));
  EXPECT_TRUE(v.closeButtonRect().isEmpty());
  views.setFullScreen(true);
  settle();
  const QRect screen = v.screen()->geometry();
  EXPECT_EQ(v.geometry(), screen);
  const double s = std::min(screen.width() / 640.0, screen.height() / 480.0);
  EXPECT_DOUBLE_EQ(v.scale(), s);
  const QRect picture = v.pictureRect();
  EXPECT_EQ(picture.size(), QSize(qRound(640 * s), qRound(480 * s)));
  EXPECT_LE(std::abs(picture.center().x() - screen.width() / 2), 1);
  EXPECT_LE(std::abs(picture.center().y() - screen.height() / 2), 1);
  views.setFullScreen(false);
  settle();
  EXPECT_EQ(v.size(), QSize(640, 480));
  EXPECT_EQ(v.pictureRect(), QRect(0, 0, 640, 480));
}

// Menu buttons are 200×36 at 120, 123 + 48 (i - 1); the highlight follows the pointer, a click opens the screen.
TEST_F(View, TheMouseReachesTheSameControlsAtEveryScale) {
  struct Case {
    bool fullScreen;
    int button;
    const char* opens;
  };
  for (const Case& c : {Case{false, 5, "frmSkorlar"}, Case{true, 5, "frmSkorlar"}, Case{true, 2, "frmCop"}}) {
    ui::ScreenView& v = open("frmMain");
    views.setFullScreen(c.fullScreen);
    settle();
    ui::Screen& menu = program->screen("frmMain");
    const QPointF centre(220, 123 + 48 * (c.button - 1) + 18);
    const QPoint at = expectedWindowPoint(v, centre);
    EXPECT_EQ(v.toPicture(at).toPoint(), centre.toPoint());
    QTest::mouseMove(&v, at);
    settle(10);
    const auto& highlighted = menu.get<ui::ImageList>("imlIsaret").ListImages(c.button);
    EXPECT_EQ(menu.control("imgButton", int16_t(c.button)).picture(), highlighted) << c.fullScreen;
    QTest::mouseClick(&v, Qt::LeftButton, {}, at);
    settle(10);
    ui::Screen* opened = program->existing(c.opens);
    ASSERT_TRUE(opened && opened->loaded()) << c.fullScreen;
    EXPECT_EQ(opened->view()->isFullScreen(), c.fullScreen);  // a screen opened in full screen opens full screen
    program->event([&] { opened->Unload(); });
    views.setFullScreen(false);
    settle();
  }
}

TEST_F(View, TheRulesReadTheSameValuesInFullScreen) {
  auto walkRight = [&](bool fullScreen) {
    auto& game = static_cast<game::FrmOyun&>(program->screen("frmOyun"));
    open("frmOyun");
    views.setFullScreen(fullScreen);
    settle();
    game.get<ui::Timer>("tmrHareket").setEnabled(false);
    game.get<ui::Timer>("tmrSec").setEnabled(false);
    for (int i = 0; i < 400; ++i) program->event([&] { game.KeyDown(39, 0); });  // to the right-hand limit
    const ui::Control& child = game.control("swfCocuk");
    const std::array<float, 4> seen{game.Width(), child.Left(), child.Width(), child.Height()};
    program->event([&] { game.Unload(); });
    views.setFullScreen(false);
    settle();
    return seen;
  };
  const auto windowed = walkRight(false);
  EXPECT_EQ(walkRight(true), windowed);
}

TEST_F(View, TheCloseButtonDoesWhatTheCloseBoxDoes) {
  program->start();
  settle();
  ui::ScreenView& menu = *program->screen("frmMain").view();
  views.setFullScreen(true);
  ui::ScreenView& scores = open("frmSkorlar");
  const QRect button = scores.closeButtonRect();
  EXPECT_GE(button.width(), 48);
  EXPECT_GE(button.height(), 48);
  EXPECT_LE(scores.width() - button.right() - 1, 64);
  EXPECT_LE(button.top(), 64);
  const QImage shot = scores.grab().toImage();
  EXPECT_NE(shot.pixelColor(button.center()), shot.pixelColor(button.topLeft() - QPoint(4, -4)));  // it can be seen
  QTest::mouseClick(&scores, Qt::LeftButton, {}, button.center());
  settle(10);
  EXPECT_FALSE(program->screen("frmSkorlar").loaded());
  EXPECT_FALSE(quit);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.closeButtonRect().center());  // on the menu: the end
  settle(10);
  EXPECT_TRUE(quit);
}

// F11 switches, Esc leaves; the game hears both as any other key (a key release shows the standing child).
TEST_F(View, F11AndEscSwitchFullScreenAndStillReachTheScreen) {
  auto& game = static_cast<game::FrmOyun&>(program->screen("frmOyun"));
  ui::ScreenView& v = open("frmOyun");
  const auto& child = game.get<ui::AnimationPlayer>("swfCocuk");
  struct Step {
    Qt::Key key;
    bool fullScreenAfter;
  };
  for (const Step& s : {Step{Qt::Key_F11, true}, Step{Qt::Key_Escape, false}, Step{Qt::Key_Escape, false},
                        Step{Qt::Key_F11, true}, Step{Qt::Key_F11, false}}) {
    const int loads = child.movieLoads();
    QTest::keyPress(&v, s.key);
    QTest::keyRelease(&v, s.key);
    settle();
    EXPECT_EQ(views.fullScreen(), s.fullScreenAfter) << s.key;
    EXPECT_EQ(v.isFullScreen(), s.fullScreenAfter) << s.key;
    EXPECT_EQ(child.movieLoads(), loads + 1) << s.key;
    EXPECT_TRUE(child.movie().endsWith("_dur.swf")) << s.key;
  }
}

// Each movie frame repaints exactly the area the player reports changed, mapped into the window.
TEST_F(View, AMovieFrameRepaintsOnlyWhatTheMovieChanged) {
  for (bool fullScreen : {false, true}) {
    views.setFullScreen(fullScreen);
    show("frmYonerge");  // held before its first frame, so that its twin keeps step
    ui::ScreenView& v = *program->screen("frmYonerge").view();
    const auto& control = program->screen("frmYonerge").get<ui::AnimationPlayer>("swfKiz");
    v.setMoviesRunning(false);
    settle();
    swf::Player twin(swf::loadMovieFile(control.movie()));
    const QRect w = v.toWindow(QRect(0, 0, 641, 481));
    const QRectF target(0, 0, w.width(), w.height());
    twin.takeChanged(target);
    for (int frame = 0; frame < 24; ++frame) {
      PaintSpy spy;
      v.installEventFilter(&spy);
      v.advanceMovies();
      twin.advance();
      settle(20);
      v.removeEventFilter(&spy);
      const QRegion expected = twin.takeChanged(target).translated(w.topLeft());
      EXPECT_EQ(spy.painted, expected) << fullScreen << " frame " << frame;
      EXPECT_LE(spy.paints, expected.isEmpty() ? 0 : 1);
    }
    program->event([&] { program->screen("frmYonerge").Unload(); });
  }
  views.setFullScreen(false);
}

}  // namespace
