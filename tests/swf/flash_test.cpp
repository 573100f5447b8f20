// What Flash-authored movies rely on: frame actions, buttons and the pointer, masks,
// blend modes, filters, colour transforms in 8.8 fixed point and the display-list rules.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "actions.h"
#include "bytes.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// push <integer>; GotoFrame2 (play flag as given): frame numbers count from 1 there.
QByteArray actionGoto2(int32_t frameFrom1, bool play) {
  return pushInt(frameFrom1) + record(0x9F, Bits().u8(play).bytes());
}
// Something the player does not run: push "x"; GetVariable; Pop.
QByteArray actionNoise() { return pushString("x") + getVariable() + pop(); }

// PlaceObject2 with a clip depth (a mask up to `clipDepth`).
QByteArray placeMask(uint16_t depth, uint16_t id, uint16_t clipDepth, int32_t tx = 0, int32_t ty = 0) {
  Bits p;
  p.u8(0x46).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(20, 5).sb(tx, 20).sb(ty, 20);
  p.u16(clipDepth);
  return tag(26, p.bytes());
}

// PlaceObject3 placing `id` with a blend mode.
QByteArray placeBlend(uint16_t depth, uint16_t id, int mode) {
  Bits p;
  p.u8(0x06).u8(0x02).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(0, 5);
  p.u8(static_cast<uint8_t>(mode));
  return tag(70, p.bytes());
}

// A frame of the main timeline that moves the square at depth 1 to x = 100 * n twips.
QByteArray step(int n) { return moveTo(1, 100 * n, 0); }

}  // namespace

TEST(SwfActions, FrameActionsDriveThePlayhead) {
  // Five frames; the square steps right each frame. Actions go into the frames as given
  // and the playhead is read after each advance.
  const struct {
    const char* name;
    QByteArray actions[5];
    std::vector<int> frames;  // after 1, 2, ... advances
    bool stops;
  } cases[] = {
      {"no actions loop", {}, {1, 2, 3, 4, 0, 1}, false},
      {"stop at the third frame holds it", {{}, {}, doAction(actionStop())}, {1, 2, 2, 2, 2, 2}, true},
      {"stop among skipped actions", {{}, doAction(actionNoise() + actionStop() + actionNoise())}, {1, 1, 1}, true},
      {"gotoAndStop by number", {doAction(actionGoto(3) + actionStop())}, {3, 3, 3}, true},
      {"gotoAndPlay by label",
       {frameLabel("Bitis"), doAction(actionGotoLabel("bitis") + actionPlay())},
       {0, 0, 0},
       false},
      {"goto by a pushed number", {{}, doAction(actionGoto2(5, false))}, {4, 4, 4}, true},
      {"goto by a pushed number, playing", {{}, {}, doAction(actionGoto2(1, true))}, {1, 0, 1, 0}, false},
      {"next frame", {{}, doAction(actionNext())}, {2, 2, 2}, true},
      {"previous frame", {{}, {}, doAction(actionPrev())}, {1, 1, 1}, true},
      {"an unknown label does nothing", {{}, doAction(actionGotoLabel("yok"))}, {1, 2, 3}, false},
      {"a goto's target frame runs its actions", {doAction(actionGoto(2)), {}, doAction(actionStop())}, {2, 2}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 100, 255, 0, 0);
    for (int f = 0; f < 5; ++f) {
      QByteArray frame = f == 0 ? place(1, 1) : step(f);
      // A label names the frame it is in; put it first.
      tags += c.actions[f] + frame + showFrame();
    }
    auto m = parse(movie(tags + end(), 600, 100, 12 << 8, 5));
    swf::Player player(m);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      player.advance();
      EXPECT_EQ(player.currentFrame(), c.frames[i]) << "after " << i + 1 << " advances";
    }
    EXPECT_EQ(player.stopped(), c.stops);
    // seek() replays the same way, actions included.
    swf::Player sought(m);
    sought.seek(static_cast<int>(c.frames.size()));
    EXPECT_EQ(sought.currentFrame(), c.frames.back());
    EXPECT_EQ(paint(sought, 30, 5), paint(player, 30, 5));
  }
}

TEST(SwfActions, SpriteStopsOnItsOwnAndStoppedWaitsForIt) {
  // The main timeline stops at once; a sprite inside runs three frames, then stops.
  const QByteArray inner = place(1, 1) + showFrame() + moveTo(1, 100, 0) + showFrame() + moveTo(1, 200, 0) +
                           doAction(actionStop()) + showFrame() + moveTo(1, 300, 0) + showFrame() + end();
  auto m = parse(movie(squareShape(1, 0, 0, 100, 255, 0, 0) + sprite(2, 4, inner) + place(1, 2) +
                           doAction(actionStop()) + showFrame() + showFrame() + end(),
                       600, 100, 12 << 8, 2));
  swf::Player player(m);
  EXPECT_FALSE(player.stopped());
  player.advance();
  EXPECT_FALSE(player.stopped());
  player.advance();
  EXPECT_TRUE(player.stopped());
  const QImage held = paint(player, 30, 5);
  EXPECT_EQ(held.pixel(11, 2) & 0xFFFFFF, 0xFF0000u);  // the square at 10..15 px
  player.advance();
  EXPECT_EQ(paint(player, 30, 5), held);
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).intersects(QRect(10, 0, 5, 5)));
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).isEmpty());
  player.advance();
  EXPECT_TRUE(player.takeChanged(QRectF(0, 0, 30, 5)).isEmpty()) << "a stopped movie changes nothing";
}

namespace {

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
  const struct {
    const char* step;
    int event;  // 0 move, 1 down, 2 up, 3 leave
    QPointF at;
    QRgb shows;
    int frame;
  } steps[] = {
      {"up at first", -1, {}, 0xFF0000, 0},
      {"over the picture but outside the hit area", 0, {8, 5}, 0xFF0000, 0},
      {"over", 0, {2, 2}, 0x00FF00, 0},
      {"pressed", 1, {2, 2}, 0x0000FF, 0},
      {"dragged out", 0, {30, 5}, 0xFF0000, 0},
      {"dragged back", 0, {3, 3}, 0x0000FF, 0},
      {"released over it: the action runs", 2, {3, 3}, 0x00FF00, 2},
      {"pressed again", 1, {3, 3}, 0x0000FF, 2},
      {"released outside", 2, {30, 5}, 0xFF0000, 2},
      {"over and the pointer leaves", 0, {2, 2}, 0x00FF00, 2},
      {"left", 3, {}, 0xFF0000, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const QImage before = paint(player, 40, 10);
    if (s.event == 0) player.pointerMove(s.at, target);
    if (s.event == 1) player.pointerDown(s.at, target);
    if (s.event == 2) player.pointerUp(s.at, target);
    if (s.event == 3) player.pointerLeave();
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

TEST(SwfBlend, EachModeOverKnownColours) {
  // A backdrop square of (200, 100, 50) and over it a square of (100, 150, 250), opaque,
  // then at alpha 0.5 (128), with each blend mode. Expected values from the W3C separable
  // formulas (add and subtract clamp, invert = 1 - backdrop), rounded.
  const struct {
    int mode;
    QRgb opaque, half;
  } cases[] = {
      {1, rgb(100, 150, 250), rgb(150, 125, 150)}, {2, rgb(100, 150, 250), rgb(150, 125, 150)},
      {3, rgb(78, 59, 49), rgb(139, 79, 50)},      {4, rgb(222, 191, 251), rgb(211, 146, 151)},
      {5, rgb(200, 150, 250), rgb(200, 125, 150)}, {6, rgb(100, 100, 50), rgb(150, 100, 50)},
      {7, rgb(100, 50, 200), rgb(150, 75, 125)},   {8, rgb(255, 250, 255), rgb(228, 175, 153)},
      {9, rgb(100, 0, 0), rgb(150, 50, 25)},       {10, rgb(55, 155, 205), rgb(127, 128, 128)},
      {13, rgb(188, 118, 98), rgb(194, 109, 74)},  {14, rgb(157, 127, 247), rgb(178, 114, 149)},
  };
  for (const auto& c : cases) {
    for (bool half : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << (half ? " at half alpha" : ""));
      const QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 200, 200, 100, 50) +
                              squareShape(2, 0, 0, 200, 100, 150, 250, half ? 128 : 255) + place(1, 1) +
                              placeBlend(2, 2, c.mode) + showFrame() + end();
      swf::Player player(parse(movie(tags, 200, 200)));
      const QRgb got = paint(player, 10, 10).pixel(5, 5);
      EXPECT_TRUE(near(got, half ? c.half : c.opaque, 2)) << hex(got);
    }
  }
}

TEST(SwfBlend, AlphaAndEraseCutThroughTheirLayer) {
  // A sprite drawn as a layer holds a red square and, over its top left quarter, a square
  // with blend mode erase (or alpha, which keeps only that quarter). Outside the sprite's layer
  // the same modes draw nothing.
  for (int mode : {11, 12}) {
    SCOPED_TRACE(mode);
    const QByteArray inner = place(1, 1) + placeBlend(2, 2, mode) + showFrame() + end();
    Bits layerPlace;
    layerPlace.u8(0x06).u8(0x02).u16(1).u16(3).ub(0, 1).ub(0, 1).ub(0, 5).u8(2);
    const QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 200, 255, 0, 0) +
                            squareShape(2, 0, 0, 100, 0, 0, 0) + sprite(3, 1, inner) + tag(70, layerPlace.bytes()) +
                            placeBlend(2, 2, mode) + showFrame() + end();
    swf::Player player(parse(movie(tags, 200, 200)));
    const QImage img = paint(player, 10, 10);
    const QRgb left = img.pixel(2, 2), right = img.pixel(8, 2);
    EXPECT_TRUE(near(left, mode == 11 ? rgb(255, 0, 0) : rgb(255, 255, 255), 2)) << hex(left);
    EXPECT_TRUE(near(right, mode == 11 ? rgb(255, 255, 255) : rgb(255, 0, 0), 2)) << hex(right);
  }
}

TEST(SwfFilters, DropShadowBlurGlowAndBevelDrawNearTheirObject) {
  // A black 10 px square in the middle of a 40 px white movie, with one filter.
  auto filterPlace = [](const QByteArray& filter) {
    Bits p;
    p.u8(0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
    p.u8(1).raw(filter);
    return tag(70, p.bytes());
  };
  auto fixed = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); };
  const QByteArray shadow = Bits()
                                .u8(0)
                                .rgba(255, 0, 0, 255)
                                .u32(fixed(2))
                                .u32(fixed(2))
                                .u32(fixed(0))
                                .u32(fixed(6))
                                .u16(256)
                                .u8(0x21)
                                .bytes();  // angle 0: the shadow 6 px to the right
  const QByteArray blur = Bits().u8(1).u32(fixed(9)).u32(fixed(9)).u8(1 << 3).bytes();
  const QByteArray glow = Bits().u8(2).rgba(0, 255, 0, 255).u32(fixed(6)).u32(fixed(6)).u16(512).u8(0x21).bytes();
  const QByteArray bevelF = Bits()
                                .u8(3)
                                .rgba(0, 0, 0, 255)
                                .rgba(255, 255, 255, 255)
                                .u32(fixed(3))
                                .u32(fixed(3))
                                .u32(fixed(M_PI / 4))
                                .u32(fixed(2))
                                .u16(256)
                                .u8(0x91)
                                .bytes();  // inner, one pass
  const struct {
    const char* name;
    QByteArray filter;
    QPoint probe;
    bool (*check)(QRgb);
  } cases[] = {
      {"shadow right of the square", shadow, {28, 20}, [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60; }},
      {"no shadow to the left", shadow, {12, 20}, [](QRgb c) { return c == qRgb(255, 255, 255); }},
      {"blur spreads the edge", blur, {14, 20}, [](QRgb c) { return qRed(c) > 60 && qRed(c) < 230; }},
      {"glow around", glow, {13, 20}, [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 200; }},
      {"bevel lights the top left inside", bevelF, {16, 16}, [](QRgb c) { return qRed(c) > 60; }},
      {"bevel darkens the bottom right", bevelF, {24, 24}, [](QRgb c) { return qRed(c) < 30; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Player player(parse(movie(background(255, 255, 255) + squareShape(1, 300, 300, 200, 0, 0, 0) +
                                       filterPlace(c.filter) + showFrame() + end(),
                                   800, 800)));
    const QRgb got = paint(player, 40, 40).pixel(c.probe);
    EXPECT_TRUE(c.check(got)) << hex(got);
  }
}

TEST(SwfMasks, MasksClipTheirDepthsOnlyAndNest) {
  // A white-to-black gradient would do as well as solid squares here: a mask shows what
  // is under it pixel for pixel. Blue fills the movie at depths 2 and 5; a mask at depth
  // 1 reaching depth 3 lets depth 2 show only inside x 0..10 px; depth 5 is not masked.
  const QByteArray shapes = squareShape(1, 0, 0, 200, 0, 0, 0) + squareShape(2, 0, 0, 800, 0, 0, 255) +
                            squareShape(3, 0, 0, 800, 0, 255, 0) + squareShape(4, 0, 0, 100, 0, 0, 0);
  const struct {
    const char* name;
    QByteArray tags;
    std::vector<std::pair<QPoint, QRgb>> probes;
  } cases[] = {
      {"a mask", placeMask(1, 1, 3) + place(2, 2), {{{5, 5}, 0x0000FF}, {{15, 5}, 0xFFFFFF}, {{5, 15}, 0xFFFFFF}}},
      {"beyond its clip depth", placeMask(1, 1, 3) + place(5, 2), {{{15, 15}, 0x0000FF}}},
      {"clip depth 0 is no mask", placeMask(3, 1, 0) + place(2, 3), {{{5, 5}, 0x000000}, {{15, 15}, 0x00FF00}}},
      {"nested: the inner mask inside the outer",
       placeMask(1, 1, 9) + placeMask(2, 4, 9, 50, 50) + place(3, 2),
       {{{4, 4}, 0x0000FF}, {{1, 1}, 0xFFFFFF}, {{8, 8}, 0xFFFFFF}}},
      {"a mask that ends first stops first",
       placeMask(1, 4, 3) + placeMask(2, 1, 9) + place(5, 2),
       {{{2, 2}, 0x0000FF}, {{7, 7}, 0x0000FF}, {{15, 15}, 0xFFFFFF}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Player player(parse(movie(background(255, 255, 255) + shapes + c.tags + showFrame() + end(), 800, 800)));
    const QImage img = paint(player, 40, 40);
    for (const auto& [pt, want] : c.probes)
      EXPECT_EQ(img.pixel(pt) & 0xFFFFFF, want) << pt.x() << "," << pt.y() << " " << hex(img.pixel(pt));
  }
}

TEST(SwfColour, EightEightFixedPointArithmetic) {
  const struct {
    int value, mult, add, want;
  } channels[] = {
      {100, 128, 0, 50},    {255, 300, -100, 198}, {10, -256, 20, 10},
      {1, 127, 0, 0},       {3, -1, 1, 0},  // floor, not trunc
      {255, 256, 255, 255}, {0, 256, -5, 0},
  };
  for (const auto& c : channels) {
    SCOPED_TRACE(testing::Message() << c.value << " * " << c.mult << " + " << c.add);
    swf::ColorTransform cx;
    cx.mult[0] = c.mult;
    cx.add[0] = c.add;
    EXPECT_EQ(cx.apply({static_cast<uint8_t>(c.value), 0, 0, 255}).r, c.want);
  }
  swf::ColorTransform child, parent;
  child.mult[1] = 128;
  child.add[1] = 10;
  parent.mult[1] = 128;
  parent.add[1] = 20;
  parent.mult[2] = -3;
  child.add[2] = 7;
  const swf::ColorTransform both = child.then(parent);
  EXPECT_EQ(both.mult[1], 64);
  EXPECT_EQ(both.add[1], 25);
  EXPECT_EQ(both.add[2], -1);  // 7 * -3 / 256 rounds down
}

TEST(SwfDisplay, PlacingRulesAsFlashApplies) {
  const QByteArray shapes = squareShape(1, 0, 0, 200, 255, 0, 0) + squareShape(2, 0, 0, 200, 0, 0, 255) +
                            sprite(3, 1, place(1, 2) + showFrame() + end());  // a sprite showing the blue square
  auto replace = [](uint16_t depth, uint16_t id) { return tag(26, Bits().u8(0x03).u16(depth).u16(id).bytes()); };
  const struct {
    const char* name;
    QByteArray tags;
    QRgb shows;
  } cases[] = {
      {"a place without move leaves a taken depth", place(1, 1) + place(1, 2), 0xFF0000},
      {"move with a character of the same kind replaces", place(1, 1) + replace(1, 2), 0x0000FF},
      {"move with a sprite over a shape keeps the shape", place(1, 1) + replace(1, 3), 0xFF0000},
      {"removing an empty depth is harmless", removeDepth(7) + place(1, 1), 0xFF0000},
      {"the first background colour counts", background(0, 255, 0), 0x00FF00},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Player player(parse(movie(shapes + c.tags + background(9, 9, 9) + showFrame() + end(), 200, 200)));
    EXPECT_EQ(paint(player, 10, 10).pixel(5, 5) & 0xFFFFFF, c.shows) << hex(paint(player, 10, 10).pixel(5, 5));
  }
}
