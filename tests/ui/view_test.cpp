// The view at any scale: full screen and back, the picture scaled and centred, the pointer mapped back to the
// picture, the close button, and movies repainting only what they change.

#include "ui/view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "game/frmOyun.h"
#include "media/swf/actions.h"
#include "media/swf/swf.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/keys.h"

namespace {

using testing_support::PaintSpy;
using testing_support::settle;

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

// The pointer over the middle of a menu button, where the menu lays it out: the highlight follows the pointer, a
// click opens the screen.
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
    const ui::Control& button = menu.control("imgButton", int16_t(c.button));
    const QPointF centre =
        QRectF(button.Left(), button.Top(), button.Width(), button.Height()).center() / double(ui::kTwipsPerPixel);
    const QPoint at = expectedWindowPoint(v, centre);
    EXPECT_EQ(v.toPicture(at).toPoint(), centre.toPoint());
    QTest::mouseMove(&v, at);
    settle();
    const auto& highlighted = menu.get<ui::ImageList>("imlIsaret").ListImages(c.button);
    EXPECT_EQ(menu.control("imgButton", int16_t(c.button)).picture(), highlighted) << c.fullScreen;
    QTest::mouseClick(&v, Qt::LeftButton, {}, at);
    settle();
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
    for (int i = 0; i < 400; ++i) program->event([&] { game.KeyDown(ui::key::Right, 0); });  // to the right-hand limit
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
  settle();
  EXPECT_FALSE(program->screen("frmSkorlar").loaded());
  EXPECT_FALSE(quit);
  // On the menu it asks first: Enter is "Hayır", "Evet" is the end.
  ui::Screen& main = program->screen("frmMain");
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.closeButtonRect().center());
  settle();
  ASSERT_TRUE(main.panel());
  EXPECT_EQ(main.panel()->contents().lines, QStringList{"Tarvelo kapatılsın mı?"});
  QTest::keyClick(&menu, Qt::Key_Return);
  settle();
  EXPECT_EQ(main.panel(), nullptr);
  EXPECT_FALSE(quit);
  QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.closeButtonRect().center());
  settle();
  ASSERT_TRUE(main.panel());
  const QRectF yes = main.panel()->buttonRect(0);
  QTest::mouseClick(&menu, Qt::LeftButton, {},
                    menu.toWindow(QRect(int(yes.center().x() / 15), int(yes.center().y() / 15), 1, 1)).topLeft());
  settle();
  EXPECT_TRUE(quit);
}

// In full screen the close button comes last in the keyboard's round: Tab past the last button reaches it, Enter
// presses it (on the story: back to the menu), a further Tab goes round to the first button.
TEST_F(View, TheCloseButtonIsInTheTabOrderInFullScreen) {
  program->start();
  settle();
  views.setFullScreen(true);
  ui::ScreenView& story = open("frmStory");
  ui::Screen& screen = program->screen("frmStory");
  const std::vector<ui::Control*> order = screen.keyFocusOrder();
  ASSERT_EQ(order.size(), 2u);
  for (size_t i = 0; i < order.size(); ++i) QTest::keyClick(&story, Qt::Key_Tab);
  EXPECT_EQ(screen.keyFocus(), order.back());
  QTest::keyClick(&story, Qt::Key_Tab);
  settle();
  const QImage marked = story.grab().toImage();
  QTest::keyClick(&story, Qt::Key_Tab);
  settle();
  EXPECT_EQ(screen.keyFocus(), order.front());
  const QImage unmarked = story.grab().toImage();
  EXPECT_NE(marked.copy(story.closeButtonRect()), unmarked.copy(story.closeButtonRect())) << "its focus shows";
  QTest::keyClick(&story, Qt::Key_Tab, Qt::ShiftModifier);
  QTest::keyClick(&story, Qt::Key_Return);
  settle();
  EXPECT_FALSE(screen.loaded());
  EXPECT_TRUE(program->screen("frmMain").loaded());
}

// The story's window is the room from edge to edge: under the 476 px movie no strip of another colour, and the
// rounded corners of its buttons on the rug or the floor, not on white.
TEST_F(View, TheStoryShowsNoStripAndNoWhiteCorners) {
  ui::ScreenView& v = open("frmStory");
  const QImage shot = v.grab().toImage();
  const QColor floorEdge(0x6E, 0x3A, 0x12);
  for (int x : {5, 320, 634}) {
    const QColor c = shot.pixelColor(x, 478);
    EXPECT_LT(std::abs(c.red() - floorEdge.red()) + std::abs(c.green() - floorEdge.green()) +
                  std::abs(c.blue() - floorEdge.blue()),
              40)
        << x << " " << c.name().toStdString();
  }
  for (const QPoint corner : {QPoint(144, 400), QPoint(245, 400), QPoint(144, 443), QPoint(357, 443)})
    EXPECT_LT(shot.pixelColor(corner).lightness(), 220) << corner.x() << "," << corner.y();
}

// F11 switches and the game hears it as any other key (a key release shows the standing child). In full screen the
// first Esc only leaves full screen; in a window Esc asks whether to leave the game, and while the question is open
// the game hears nothing; Esc then answers "Hayır", in full screen too.
TEST_F(View, F11AndEscSwitchFullScreenAndEscAsksInAWindow) {
  auto& game = static_cast<game::FrmOyun&>(program->screen("frmOyun"));
  ui::ScreenView& v = open("frmOyun");
  const auto& child = game.get<ui::AnimationPlayer>("swfCocuk");
  struct Step {
    Qt::Key key;
    bool fullScreenAfter;
    int loads;  // movie loads the press and release bring
    bool asking;
  };
  for (const Step& s :
       {Step{Qt::Key_F11, true, 1, false}, Step{Qt::Key_Escape, false, 1, false}, Step{Qt::Key_Escape, false, 0, true},
        Step{Qt::Key_F11, true, 0, true}, Step{Qt::Key_Escape, true, 1, false}, Step{Qt::Key_F11, false, 1, false},
        Step{Qt::Key_F11, true, 1, false}, Step{Qt::Key_F11, false, 1, false}}) {
    const int loads = child.movieLoads();
    QTest::keyPress(&v, s.key);
    QTest::keyRelease(&v, s.key);
    settle();
    EXPECT_EQ(views.fullScreen(), s.fullScreenAfter) << s.key;
    EXPECT_EQ(v.isFullScreen(), s.fullScreenAfter) << s.key;
    EXPECT_EQ(child.movieLoads(), loads + s.loads) << s.key;
    EXPECT_EQ(game.panel() != nullptr, s.asking) << s.key;
    EXPECT_TRUE(child.movie().endsWith("_dur.swf")) << s.key;
  }
}

// A held key where the window system repeats its key-down alone (X11, asked so): full screen switches once for a
// held F11, while the game hears every key-down (a held arrow restarts the walking movie at each); after the key-up
// the next press switches again.
TEST_F(View, AHeldKeySwitchesFullScreenOnceAndTheGameHearsEveryRepeat) {
  auto& game = static_cast<game::FrmOyun&>(program->screen("frmOyun"));
  ui::ScreenView& v = open("frmOyun");
  const auto& child = game.get<ui::AnimationPlayer>("swfCocuk");
  const auto hold = [&](Qt::Key key, int downs) {
    for (int i = 0; i < downs; ++i) QTest::keyPress(&v, key);
    QTest::keyRelease(&v, key);
    settle();
  };
  hold(Qt::Key_F11, 4);
  EXPECT_TRUE(views.fullScreen());
  hold(Qt::Key_F11, 1);
  EXPECT_FALSE(views.fullScreen());
  hold(Qt::Key_F11, 2);
  EXPECT_TRUE(views.fullScreen());
  hold(Qt::Key_F11, 3);
  EXPECT_FALSE(views.fullScreen());
  const float left = child.Left();
  const int loads = child.movieLoads();
  hold(Qt::Key_Left, 5);
  EXPECT_EQ(child.movieLoads(), loads + 5 + 1) << "each key-down restarts the walking movie, the key-up stands";
  EXPECT_LT(child.Left(), left);
  EXPECT_TRUE(child.movie().endsWith("kc_sol_dur.swf"));
}

// The game on a clock moved by hand, wake-up by wake-up: while pieces fall the window wakes on a 40 ms grid from the
// movement timer's start, and only then; every tick comes, never early and less than a picture late, in the order
// of the ticks' times across both timers (100 movement ticks and 2 release ticks a second); each wake-up makes at
// most one picture, the child's movie frame included; a stall is not replayed in full. A screen with no fast timer
// wakes at its movie's own frame times (15 a second).
TEST_F(View, WakeUpsDeliverEveryTickInOrderAndShowWhatIsDueInOnePicture) {
  qint64 now = 5000;
  views.clock = [&] { return now; };
  struct Tick {
    qint64 due, raised;
  };
  std::vector<Tick> ticks;
  int movement = 0, release = 0;
  auto& g = program->form<game::FrmOyun>("frmOyun");
  for (auto [name, interval, count] : {std::tuple{"tmrHareket", 10, &movement}, std::tuple{"tmrSec", 500, &release}}) {
    auto handler = g.on(name).Timer;
    g.on(name).Timer = [&, handler, interval, count] {
      ticks.push_back({5000 + interval * ++*count, now});
      handler();
    };
  }
  ui::ScreenView& v = open("frmOyun");
  ASSERT_TRUE(v.movieTicking(g.control("swfCocuk")));
  int wakes = 0;
  for (qint64 next = v.nextWake(); next <= 7000; next = v.nextWake(), ++wakes) {
    ASSERT_GT(next, now);
    EXPECT_EQ((next - 5000) % 40, 0) << next;
    now = next;
    PaintSpy spy;
    v.installEventFilter(&spy);
    v.wake();
    settle();
    v.removeEventFilter(&spy);
    EXPECT_LE(spy.paints, 1) << now;
  }
  EXPECT_EQ(wakes, 50);
  EXPECT_EQ(movement, 200);
  EXPECT_EQ(release, 4);
  for (size_t i = 0; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i].raised, ticks[i].due) << i;
    EXPECT_LT(ticks[i].raised, ticks[i].due + 40) << i;
    if (i > 0) {
      EXPECT_GE(ticks[i].due, ticks[i - 1].due) << i;
    }
  }
  // A wake-up after a long stall (a suspended machine) brings its own four movement ticks and ten more, in order.
  const int before = movement;
  now += 10000;
  v.wake();
  EXPECT_EQ(movement - before, 14);
  program->event([&] { g.Unload(); });

  ui::ScreenView& instructions = open("frmYonerge");
  const qint64 shown = now;
  wakes = 0;
  for (qint64 next = instructions.nextWake(); next <= shown + 2000; next = instructions.nextWake(), ++wakes) {
    EXPECT_EQ(next, shown + ((wakes + 1) * 1000 + 14) / 15) << wakes;
    now = next;
    instructions.wake();
  }
  EXPECT_EQ(wakes, 30);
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
      settle();
      v.removeEventFilter(&spy);
      const QRegion expected = twin.takeChanged(target).translated(w.topLeft());
      EXPECT_EQ(spy.painted, expected) << fullScreen << " frame " << frame;
      EXPECT_LE(spy.paints, expected.isEmpty() ? 0 : 1);
    }
    program->event([&] { program->screen("frmYonerge").Unload(); });
  }
  views.setFullScreen(false);
}

// A background mostly under a movie keeps only the part still seen, growing to every area asked for at one size and
// starting again at another; the part's pixels are the whole picture's.
TEST(PicturePart, APictureKeepsThePartAskedForAndGrowsWithIt) {
  ui::PictureHandles handles;
  const ui::Picture whole = ui::makePicture(handles, "frmStory", "story/board");
  const ui::Picture board = ui::makePicture(handles, "frmStory", "story/board");
  const struct {
    QSize size;
    QRect area, kept;
  } steps[] = {
      {{640, 480}, {0, 476, 640, 4}, {0, 476, 640, 4}},        // the strip under a movie
      {{640, 480}, {0, 477, 100, 2}, {0, 476, 640, 4}},        // within it
      {{640, 480}, {10, 100, 20, 20}, {0, 100, 640, 380}},     // and something above it too
      {{1280, 960}, {0, 952, 1280, 8}, {0, 952, 1280, 8}},     // full screen: only the strip again
      {{1280, 960}, {-5, -5, 2000, 2000}, {0, 0, 1280, 960}},  // all of it, and no more
  };
  for (const auto& s : steps) {
    const ui::PictureObject::Part part = board->part(s.size, 1, s.area);
    ASSERT_TRUE(part.image && !part.image->isNull());
    EXPECT_EQ(QRect(part.origin, part.image->size()), s.kept) << s.size.width() << " " << s.area.y();
    EXPECT_EQ(part.image->convertToFormat(QImage::Format_RGB32), whole->image(s.size, 1).copy(s.kept))
        << s.size.width() << " " << s.area.y();
  }
}

// What a change sends to the display: its own rectangles, or the whole window once one of them covers more than a
// quarter of it (a rectangle sent apart from the whole window costs Qt a buffer of its size for as long as the window).
TEST(AreaToSend, ARectangleOverAQuarterOfTheWindowSendsTheWholeWindow) {
  const QRect window(0, 0, 640, 480);
  QRegion pieces;  // small rectangles spread over the field: their bounding rectangle is nearly the whole window
  for (int i = 0; i < 8; ++i) pieces += QRect(i * 80, i * 60, 40, 40);
  const struct {
    const char* name;
    QRegion area, sent;
  } cases[] = {
      {"a piece's box", QRect(10, 10, 40, 40), QRect(10, 10, 40, 40)},
      {"pieces all over the field", pieces, pieces},
      {"a quarter exactly", QRect(0, 0, 320, 240), QRect(0, 0, 320, 240)},
      {"a movie's whole box", QRect(0, 0, 641, 476), window},
      {"over a quarter within the window", QRect(-100, -100, 421, 341), window},
      {"under a quarter within the window", QRect(-100, -100, 420, 340), QRect(-100, -100, 420, 340)},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::areaToSend(c.area, window), c.sent) << c.name;
}

// 640 x 480 px. A button from (100, 100) to (300, 300) px: red up, green over, blue down; releasing it plays on to
// the second frame, which adds a yellow square from (400, 100) and stops again.
QByteArray buttonMovie() {
  using namespace swftest;
  const QByteArray tags = background(255, 255, 255) + squareShape(1, 2000, 2000, 4000, 255, 0, 0) +
                          squareShape(2, 2000, 2000, 4000, 0, 255, 0) + squareShape(3, 2000, 2000, 4000, 0, 0, 255) +
                          squareShape(4, 2000, 2000, 4000, 0, 0, 0) + squareShape(6, 8000, 2000, 2000, 255, 255, 0) +
                          button2(5, 1, 2, 3, 4, actionPlay()) + place(1, 5) + doAction(actionStop()) + showFrame() +
                          place(2, 6) + doAction(actionStop()) + showFrame() + end();
  return movie(tags, 12800, 9600, 12 << 8, 2);
}

// A movie's buttons hear the pointer through the window at every scale: over and down show at once, the screen still
// hears the same moves and clicks, and a movie that stopped is off its clock until a button sets it playing.
TEST_F(View, AMoviesButtonsHearThePointerAndAStoppedMovieRestsUntilTheyAct) {
  QTemporaryDir dir;
  const QString path = dir.filePath("dugme.swf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(buttonMovie());
  file.close();

  int moves = 0, clicks = 0;
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    ui::ScreenView& v = open("frmYonerge");
    views.setFullScreen(fullScreen);
    settle();
    ui::Screen& screen = program->screen("frmYonerge");
    auto& control = screen.get<ui::AnimationPlayer>("swfKiz");
    moves = clicks = 0;
    screen.on("swfKiz").MouseMove = [&](int16_t) { ++moves; };
    screen.on("swfKiz").Click = [&](int16_t) { ++clicks; };
    program->event([&] { control.LoadMovie(0, path); });
    settle();
    EXPECT_FALSE(v.movieTicking(control)) << "a movie stopped on its first frame";
    auto colourAt = [&](QPointF picture) { return v.grab().toImage().pixelColor(expectedWindowPoint(v, picture)); };
    const QPointF button(200, 200), yellow(450, 150);
    EXPECT_EQ(colourAt(button), QColor(Qt::red));
    // Moves are sent to the window itself: the test platform passes no synthetic move to a screen's window opened
    // a second time.
    auto moveTo = [&](QPointF picture) {
      const QPoint at = expectedWindowPoint(v, picture);
      QMouseEvent move(QEvent::MouseMove, at, v.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&v, &move);
      settle();
    };
    moveTo(button);
    EXPECT_EQ(colourAt(button), QColor(Qt::green));
    EXPECT_GE(moves, 1);
    QTest::mousePress(&v, Qt::LeftButton, {}, expectedWindowPoint(v, button));
    settle();
    EXPECT_EQ(colourAt(button), QColor(Qt::blue));
    QTest::mouseRelease(&v, Qt::LeftButton, {}, expectedWindowPoint(v, button));
    EXPECT_TRUE(v.movieTicking(control)) << "the button set the movie playing";
    EXPECT_EQ(clicks, 1);
    testing_support::waitUntil([&] { return !v.movieTicking(control); });
    settle();
    EXPECT_FALSE(v.movieTicking(control)) << "stopped again on the second frame";
    EXPECT_EQ(colourAt(button), QColor(Qt::green));
    EXPECT_EQ(colourAt(yellow), QColor(Qt::yellow));
    moveTo(QPointF(500, 400));
    EXPECT_EQ(colourAt(button), QColor(Qt::red)) << "the pointer left the button";
    program->event([&] { screen.Unload(); });
  }
  views.setFullScreen(false);
}

}  // namespace
