// Buttons and the pointer: the up, over and down states, the hit area, actions run on release, and the first
// button kind with its colour transform.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <optional>

#include "actions.h"
#include "bytes.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// DefineButton2 `id`: up shows shape 1, over shape 2, down shape 3, hit area shape 4; releasing over it runs
// `release`.
QByteArray button2(uint16_t id, const QByteArray& release) { return swftest::button2(id, 1, 2, 3, 4, release); }

}  // namespace

TEST(SwfButtons, PointerShowsOverAndDownAndReleaseRunsActions) {
  // A 10 x 10 px button in a 40 x 10 px movie; the hit area is its top left quarter.
  const QByteArray shapes = squareShape(1, 0, 0, 200, 255, 0, 0) + squareShape(2, 0, 0, 200, 0, 255, 0) +
                            squareShape(3, 0, 0, 200, 0, 0, 255) + squareShape(4, 0, 0, 100, 0, 0, 0);
  auto m = parse(movie(background(255, 255, 255) + shapes + button2(5, actionGoto(2)) + place(1, 5) +
                           doAction(actionStop()) + showFrame() + showFrame() + showFrame() + end(),
                       800, 200, 12 << 8, 3));
  swf::Player player(m);
  const QRectF target(0, 0, 40, 10);
  EXPECT_TRUE(player.animates());
  player.takeChanged(target);
  auto colour = [&] { return paint(player, 40, 10).pixel(5, 5) & 0xFFFFFF; };
  using enum swf::PointerEvent;
  const struct {
    const char* step;
    std::optional<swf::PointerEvent> event;
    QPointF at;
    QRgb shows;
    int frame;
  } steps[] = {
      {"up at first", std::nullopt, {}, 0xFF0000, 0},
      {"over the picture but outside the hit area", Move, {8, 5}, 0xFF0000, 0},
      {"over", Move, {2, 2}, 0x00FF00, 0},
      {"pressed", Down, {2, 2}, 0x0000FF, 0},
      {"dragged out", Move, {30, 5}, 0xFF0000, 0},
      {"dragged back", Move, {3, 3}, 0x0000FF, 0},
      {"released over it: the action runs", Up, {3, 3}, 0x00FF00, 2},
      {"pressed again", Down, {3, 3}, 0x0000FF, 2},
      {"released outside", Up, {30, 5}, 0xFF0000, 2},
      {"over and the pointer leaves", Move, {2, 2}, 0x00FF00, 2},
      {"left", Leave, {}, 0xFF0000, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const QImage before = paint(player, 40, 10);
    if (s.event) player.pointer(*s.event, s.at, target);
    EXPECT_EQ(colour(), s.shows) << hex(colour());
    EXPECT_EQ(player.currentFrame(), s.frame);
    const QRegion changed = player.takeChanged(target);
    if (paint(player, 40, 10) != before) {
      EXPECT_TRUE(changed.contains(QPoint(5, 5)));
    } else {
      EXPECT_TRUE(changed.isEmpty());
    }
  }
}

TEST(SwfButtons, FirstButtonKindWithItsColourTransform) {
  // DefineButton: one record for every state; DefineButtonCxform halves red and adds blue.
  Bits b;
  b.u16(5).u8(0x0F).u16(1).u16(1).u8(0x00).u8(0).u8(0);  // records, end; no actions
  Bits cx;
  cx.u16(5).ub(1, 1).ub(1, 1).ub(10, 4).sb(128, 10).sb(256, 10).sb(256, 10).sb(0, 10).sb(0, 10).sb(200, 10);
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 0, 0, 200, 255, 0, 0) + tag(7, b.bytes()) +
                           tag(23, cx.bytes()) + place(1, 5) + showFrame() + end(),
                       200, 200));
  swf::Player player(m);
  EXPECT_TRUE(near(paint(player, 10, 10).pixel(5, 5), rgb(127, 0, 200), 2)) << hex(paint(player, 10, 10).pixel(5, 5));
}
