// The game's window painted only where something changed, against fresh paintings of the same moments; and the
// child's movie frames kept from their first loop, against the player's own drawing of them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <functional>
#include <string>

#include "game/frmOyun.h"
#include "media/swf/swf.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/keys.h"
#include "ui/view.h"

namespace {

using testing_support::settle;

// The game screen in a real window, its clocks held: the test ticks the game and steps the child's movie itself.
struct GameWindow {
  explicit GameWindow(bool fullScreen) : test(&views, QCoreApplication::applicationDirPath()) {
    views.setFullScreen(fullScreen);
    test.show("frmOyun");
    game().get<ui::Timer>("tmrHareket").setEnabled(false);
    game().get<ui::Timer>("tmrSec").setEnabled(false);
    view().setMoviesRunning(false);
  }
  game::FrmOyun& game() { return test.program->form<game::FrmOyun>("frmOyun"); }
  ui::ScreenView& view() { return *game().view(); }
  void event(const std::function<void()>& f) { test.program->event(f); }

  ui::WidgetViews views;
  testing_support::TestProgram test;
};

// What the window shows (all of it, or a rectangle of it): the picture its paints have left behind, not a painting
// made for the asking.
QImage shown(ui::ScreenView& v, QRect r = QRect(0, 0, -1, -1)) {
  return v.screen()
      ->grabWindow(v.winId(), r.x(), r.y(), r.width(), r.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// Where two pictures differ; empty when they are the same to the last bit.
std::string difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "sizes differ";
  int count = 0;
  QRect where;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((p[x] & 0xFFFFFF) == (q[x] & 0xFFFFFF)) continue;
      ++count;
      where |= QRect(x, y, 1, 1);
    }
  }
  if (count == 0) return {};
  return std::to_string(count) + " pixels in " + std::to_string(where.x()) + "," + std::to_string(where.y()) + " " +
         std::to_string(where.width()) + "x" + std::to_string(where.height());
}

// A fast game (the speeds of several minutes into play, in twips a tick) in which, between steps 0 and 102:
// the child steps right and its walk plays a whole loop and on, then it steps right six times more (its walk now
// shown from the frames kept), three times back left, and stands; a plastic bottle, a glass and an extra life fall
// into its arms (the score and a heart change); a tin can falls over its left side without being caught; a
// biohazard sign falls over "Puanınız:" and out at the bottom, costing a heart; paper falls over the first heart.
struct Release {
  int step;
  uint8_t slot;
  double kind;  // the release draw: plastic 0.205, metal 0.055, biohazard 0.225, glass 0.125, paper 0.175, life 0.255
  int left;     // twips
};
constexpr Release kReleases[] = {{0, 1, 0.205, 4500},  {2, 2, 0.055, 4600}, {4, 3, 0.225, 7000},
                                 {10, 4, 0.125, 5400}, {20, 5, 0.175, 200}, {40, 0, 0.255, 5200}};
struct Key {
  int step;
  int16_t code;  // 0 lets the last one go
};
constexpr int16_t kLeft = ui::key::Left, kRight = ui::key::Right;
constexpr Key kKeys[] = {{0, kRight},  {45, kRight}, {50, kRight}, {55, kRight}, {60, kRight}, {65, kRight},
                         {70, kRight}, {80, kLeft},  {84, kLeft},  {88, kLeft},  {92, 0}};
constexpr int kSteps = 102;

void startFastGame(GameWindow& w) {
  game::FrmOyun& g = w.game();
  g.hizMetal = 45, g.hizCam = 50, g.hizKagit = 55, g.hizPlastik = 60, g.hizAtik = 65, g.hizYavas = 70, g.hizCan = 67;
  g.kacanSayisi = 4;  // the next miss costs a heart
}

// One wake-up of the game's 10 ms clock: two ticks. The child's movie steps on every third (16 frames a second
// against 50 pictures).
void play(GameWindow& w, int step) {
  game::FrmOyun& g = w.game();
  for (const Release& r : kReleases) {
    if (r.step != step) continue;
    w.test.random.queued = {r.kind, (r.left + 0.5) / 10000};
    w.event([&] { g.copBirak(r.slot); });
  }
  for (const Key& k : kKeys) {
    if (k.step != step) continue;
    w.event([&] { k.code ? g.KeyDown(k.code, 0) : g.KeyUp(kLeft, 0); });
  }
  for (int tick = 0; tick < 2; ++tick) w.event([&] { g.tmrHareket_Timer(); });
  if (step % 3 == 2) w.view().advanceMovies();
}

TEST(Repaint, AGamePaintedAsItGoesEqualsAFreshPaintingOfIt) {
  for (bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen ? "full screen" : "window");
    GameWindow game(fullScreen);
    startFastGame(game);
    settle();
    for (int step = 0; step < kSteps; ++step) {
      play(game, step);
      settle();
      if (step % 6 != 5) continue;
      // A second window of the same game, brought to the same moment without painting anything on the way: its
      // first painting draws every control and the child's frame afresh.
      GameWindow fresh(fullScreen);
      startFastGame(fresh);
      for (int s = 0; s <= step; ++s) play(fresh, s);
      ASSERT_EQ(fresh.view().scale(), game.view().scale());
      const QImage whole = fresh.view().grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(difference(shown(game.view()), whole), "") << "step " << step;
    }
    EXPECT_EQ(game.game().get<ui::Label>("Label1").Caption(), "6") << "the bottle and the glass were caught";
  }
}

// The child's movies are drawn once a loop and then shown from the frames kept: on the second loop each frame
// shown equals the player's own drawing of it, in the window and then, in the same window, full screen (where the
// frames kept at the window's size no longer fit).
TEST(Repaint, TheChildsKeptFramesEqualItsLiveDrawing) {
  GameWindow w(false);
  ui::ScreenView& v = w.view();
  for (bool fullScreen : {false, true}) {
    w.views.setFullScreen(fullScreen);
    settle();
    ASSERT_EQ(v.isFullScreen(), fullScreen);
    const ui::Control& child = w.game().control("swfCocuk");
    const QRect box = v.toWindow(
        QRect(int(child.Left()) / 15, int(child.Top()) / 15, int(child.Width()) / 15, int(child.Height()) / 15));
    const qreal dpr = v.devicePixelRatioF();
    for (const char* name : {"\\kc_sol.swf", "\\kc_sag.swf", "\\kc_sol_dur.swf", "\\kc_sag_dur.swf"}) {
      SCOPED_TRACE(testing::Message() << name << (fullScreen ? " full screen" : " window"));
      const QString url = w.test.program->path(name);
      w.event([&] { w.game().get<ui::AnimationPlayer>("swfCocuk").LoadMovie(0, url); });
      settle();
      swf::Player live(swf::loadMovieFile(url));
      const int length = int(live.movie()->timeline.frames.size());
      for (int frame = 1; frame <= 2 * length; ++frame) {
        v.advanceMovies();
        live.advance();
        settle();
        if (frame <= length) continue;  // the first loop draws the frames it keeps, the second shows them
        QImage drawn(box.size() * dpr, QImage::Format_RGB32);
        drawn.setDevicePixelRatio(dpr);
        QPainter p(&drawn);
        p.setRenderHint(QPainter::Antialiasing);
        live.paint(p, QRectF(0, 0, box.width(), box.height()));
        p.end();
        ASSERT_EQ(difference(shown(v, box), drawn), "") << "frame " << frame;
      }
    }
  }
}

}  // namespace
