// Keys through the real window: the key codes the screens hear, and a held arrow key, which the game answers at each
// repeat by loading the child's walking movie again and stepping it once.

#include "ui/keys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include "game/frmOyun.h"
#include "media/swf/swf.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/movie_slot.h"
#include "ui/view.h"

namespace {

using testing_support::settle;

TEST(Keys, QtKeysHaveTheCodesTheScreensHear) {
  const std::pair<int, int16_t> cases[] = {
      {Qt::Key_Left, ui::key::Left},     {Qt::Key_Right, ui::key::Right},  {Qt::Key_Up, ui::key::Up},
      {Qt::Key_Down, ui::key::Down},     {Qt::Key_Return, ui::key::Enter}, {Qt::Key_Enter, ui::key::Enter},
      {Qt::Key_Escape, ui::key::Escape}, {Qt::Key_Tab, ui::key::Tab},      {Qt::Key_Backtab, ui::key::Tab},
      {Qt::Key_Space, ui::key::Space},   {Qt::Key_F1, ui::key::F1},        {Qt::Key_F11, int16_t(ui::key::F1 + 10)},
      {Qt::Key_A, int16_t('A')},         {Qt::Key_7, int16_t('7')},
  };
  for (const auto& [qt, code] : cases) EXPECT_EQ(ui::keyCodeOf(qt), code) << qt;
}

// The game in a real window on a clock moved by hand, its timers held and its movies still, in a program folder of
// its own.
struct HeldArrow : testing::Test {
  HeldArrow() {
    views.clock = [this] { return now; };
    const QDir built(QCoreApplication::applicationDirPath());
    for (const QString& name : built.entryList({QStringLiteral("kc_*.swf")}))
      QFile::copy(built.filePath(name), QDir(folder.path()).filePath(name));
    test = std::make_unique<testing_support::TestProgram>(&views, folder.path());
    test->show("frmOyun");
    game().get<ui::Timer>("tmrHareket").setEnabled(false);
    game().get<ui::Timer>("tmrSec").setEnabled(false);
    view().setMoviesRunning(false);
    settle();
  }
  game::FrmOyun& game() { return test->program->form<game::FrmOyun>("frmOyun"); }
  ui::ScreenView& view() { return *game().view(); }
  const ui::AnimationPlayer& child() { return game().get<ui::AnimationPlayer>("swfCocuk"); }
  void press(int key, bool repeated) {
    send(key, repeated);
    settle();
  }
  void send(int key, bool repeated, QEvent::Type type = QEvent::KeyPress) {
    QKeyEvent e(type, key, Qt::NoModifier, QString(), repeated);
    QApplication::sendEvent(&view(), &e);
  }
  // What the window shows in the child's box (of it, what lies inside the window).
  QImage shownChild() {
    const ui::Control& c = child();
    const QRect box = view().toWindow(QRect(ui::px(c.Left()), ui::px(c.Top()), ui::px(c.Width()), ui::px(c.Height()))) &
                      view().rect();
    return view()
        .screen()
        ->grabWindow(view().winId(), box.x(), box.y(), box.width(), box.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // The first frame of a movie as the player draws it in the child's box.
  QImage firstFrame(const QString& file) {
    const QImage shown = shownChild();
    QImage drawn(shown.size(), QImage::Format_RGB32);
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    swf::Player(swf::loadMovieFile(QCoreApplication::applicationDirPath() + '/' + file))
        .paint(p, QRectF(QPointF(), QSizeF(shown.size())));
    return drawn;
  }

  qint64 now = 5000;
  QTemporaryDir folder;
  ui::WidgetViews views;
  std::unique_ptr<testing_support::TestProgram> test;
};

// Every key-down a held arrow repeats starts the walk again on its first frame and steps the child once, up to the
// edge of the field; the walk is read from its file once: it plays on with the file gone.
TEST_F(HeldArrow, EachRepeatRestartsTheWalkOnItsFirstFrameAndStepsOnce) {
  const QImage walkStart = firstFrame(QStringLiteral("kc_sag.swf"));
  press(Qt::Key_Right, false);
  ASSERT_TRUE(child().movie().endsWith(QStringLiteral("kc_sag.swf")));
  ASSERT_TRUE(QFile::remove(QDir(folder.path()).filePath(QStringLiteral("kc_sag.swf"))));
  const float limit = game().Width() - child().Width();
  for (int repeat = 1; repeat <= 50; ++repeat) {
    SCOPED_TRACE(repeat);
    for (int frame = 0; frame < 3; ++frame) view().advanceMovies();  // the walk goes on between two repeats
    settle();
    const float before = child().Left();
    const int loads = child().movieLoads();
    press(Qt::Key_Right, true);
    EXPECT_EQ(child().movieLoads(), loads + 1);
    EXPECT_EQ(child().Left(), before < limit ? before + 100 : before);
    const QImage shown = shownChild();  // at the edge of the field, the part inside the window
    ASSERT_EQ(shown, walkStart.copy(QRect(QPoint(), shown.size())));
  }
  EXPECT_GE(child().Left(), limit) << "the child reached the edge";
}

// The child's four movies are read when the game's window opens: gone from the folder at once, they still show
// at every arrow pressed and let go, so no key reads a file.
TEST_F(HeldArrow, TheChildsMoviesAreReadWhenTheWindowOpens) {
  const QDir dir(folder.path());
  for (const QString& name : dir.entryList({QStringLiteral("kc_*.swf")}))
    ASSERT_TRUE(QFile::remove(dir.filePath(name)));
  const struct {
    int key;
    QEvent::Type type;
    const char* shows;
  } steps[] = {{Qt::Key_Right, QEvent::KeyPress, "kc_sag.swf"},
               {Qt::Key_Right, QEvent::KeyRelease, "kc_sag_dur.swf"},
               {Qt::Key_Left, QEvent::KeyPress, "kc_sol.swf"},
               {Qt::Key_Left, QEvent::KeyRelease, "kc_sol_dur.swf"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.shows);
    const QImage first = firstFrame(QString::fromLatin1(step.shows));
    send(step.key, false, step.type);
    settle();
    ASSERT_TRUE(child().movie().endsWith(QString::fromLatin1(step.shows)));
    EXPECT_EQ(shownChild(), first);
  }
}

// A key while nothing moves is shown at once; a key between two beats of the falling pieces' clock is shown by the
// next beat, with what that beat brings, and makes no picture of its own.
TEST_F(HeldArrow, AKeyBetweenTwoBeatsIsShownOnTheNextOne) {
  send(Qt::Key_Right, false);
  EXPECT_EQ(view().nextPicture(), now);
  settle();
  game().get<ui::Timer>("tmrHareket").setEnabled(true);  // beats every 40 ms from now on
  const qint64 start = now;
  now = view().nextWake();
  ASSERT_EQ(now, start + 40);
  view().wake();
  settle();
  for (qint64 between : {1, 15, 39}) {
    SCOPED_TRACE(between);
    const qint64 beat = now;
    now = beat + between;
    send(Qt::Key_Right, true);
    EXPECT_EQ(view().nextPicture(), beat + 40);
    now = view().nextWake();
    ASSERT_EQ(now, beat + 40);
    view().wake();
    EXPECT_FALSE(view().framePending());
  }
}

// On a board in full screen the child's 89 x 89 box is drawn 200 x 200 (1080 / 480 times larger): its walk is
// still kept frame by frame after its first loop, so a held key costs there what it costs in a window.
TEST_F(HeldArrow, TheChildsFramesAreKeptAtABoardsScale) {
  const QString url = test->program->path("\\kc_sol.swf");
  const QSize box(89, 89);
  for (const qreal dpr : {1.0, 1080.0 / 480, 2160.0 / 480}) {
    SCOPED_TRACE(dpr);
    ui::MovieShelf shelf;
    ui::MovieSlot slot(game().get<ui::AnimationPlayer>("swfCocuk"));
    slot.load(url, shelf);
    ASSERT_NE(slot.player(), nullptr);
    const size_t length = slot.player()->movie()->timeline.frames.size();
    slot.frame(box, dpr, shelf);
    for (size_t i = 1; i < length; ++i) slot.advance(box, dpr, shelf);
    const std::vector<QImage>& kept = shelf.loop(url, box * dpr, length);
    ASSERT_EQ(kept.size(), length);
    EXPECT_TRUE(std::none_of(kept.begin(), kept.end(), [](const QImage& f) { return f.isNull(); }));
  }
}

}  // namespace
