// Drawing to pixels: gradients (Flash's colour ramp at the ratio positions, spread modes, no stops and the focal
// point), masks, and colour transforms in 8.8 fixed point.
#include "render.h"

#include <gtest/gtest.h>

#include "drawing.h"

using namespace swftest;

TEST(SwfGradients, FlashRampAtRatioPositions) {
  auto fill = [](std::initializer_list<swf::GradientStop> stops, bool linear = false) {
    swf::FillStyle f;
    f.kind = swf::FillKind::Linear;
    f.stops = stops;
    f.linearRgb = linear;
    return f;
  };
  const swf::Rgba R{255, 0, 0, 255}, B{0, 0, 255, 255}, K{0, 0, 0, 255}, W{255, 255, 255, 255};
  const struct {
    const char* name;
    swf::FillStyle fill;
    std::vector<std::pair<int, swf::Rgba>> at;
  } cases[] = {
      {"stop colours exactly at their ratios",
       fill({{0, R}, {100, B}, {255, K}}),
       {{0, R}, {100, B}, {255, K}, {50, {127, 0, 128, 255}}}},
      {"before the first and after the last stop", fill({{64, R}, {192, B}}), {{0, R}, {63, R}, {193, B}, {255, B}}},
      {"a repeated ratio is a hard step", fill({{0, R}, {128, R}, {128, B}, {255, B}}), {{127, R}, {128, R}, {129, B}}},
      {"ratios that go back", fill({{0, R}, {200, B}, {100, K}}), {{100, {128, 0, 128, 255}}, {200, B}, {255, K}}},
      {"one stop everywhere", fill({{128, B}}), {{0, B}, {255, B}}},
      {"linear RGB interpolation", fill({{0, K}, {255, W}}, true), {{0, K}, {255, W}, {128, {188, 188, 188, 255}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ramp = swf::gradientRamp(c.fill, {});
    ASSERT_EQ(ramp.size(), 256u);
    for (const auto& [pos, want] : c.at) {
      const swf::Rgba got = ramp[pos];
      EXPECT_TRUE(std::abs(got.r - want.r) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.b - want.b) <= 1)
          << "at " << pos << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
  }
  EXPECT_TRUE(swf::gradientRamp(fill({}), {}).empty());
}

TEST(SwfGradients, SpreadModesNoStopsAndFocalPoint) {
  // A 40 px square; the gradient square scaled to 10 px (0.0122 = 200 / 16384 / ...),
  // centred at 20 px: ratio 0 at 15 px, 255 at 25 px.
  auto gradientSquare = [](uint8_t type, uint8_t spreadBits, std::vector<std::pair<uint8_t, QRgb>> stops,
                           int16_t focal = 0) {
    Bits f;
    f.u8(type).raw(matrix(100.0 / 16384, 100.0 / 16384, 400, 400));
    f.ub(spreadBits, 2).ub(0, 2).ub(static_cast<uint32_t>(stops.size()), 4);
    for (auto [r, c] : stops) f.u8(r).rgba(qRed(c), qGreen(c), qBlue(c), 255);
    if (type == 0x13) f.u16(static_cast<uint16_t>(focal));
    return filledSquare(1, 0, 0, 800, f.bytes(), 4);
  };
  const std::vector<std::pair<uint8_t, QRgb>> rb = {{0, kRed}, {255, kBlue}};
  const struct {
    const char* name;
    QByteArray shape;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"pad", gradientSquare(0x10, 0, rb), {{2, 20, kRed}, {37, 20, kBlue}}},
      {"reflect", gradientSquare(0x10, 1, rb), {{26, 20, qRgb(25, 0, 230)}, {34, 20, qRgb(230, 0, 25)}}},
      {"repeat", gradientSquare(0x10, 2, rb), {{26, 20, qRgb(230, 0, 25)}, {34, 20, qRgb(25, 0, 230)}}},
      {"reserved spread pads", gradientSquare(0x10, 3, rb), {{37, 20, kBlue}}},
      {"no stops fill black", gradientSquare(0x10, 0, {}), {{20, 20, kBlack}, {1, 38, kBlack}}},
      {"one stop is a solid colour", gradientSquare(0x12, 0, {{200, kRed}}), {{1, 1, kRed}, {20, 20, kRed}}},
      // The focal point 3/4 of the way to the right edge (at 23.75 px): the ratio grows
      // along each ray from it to the 5 px circle.
      {"focal",
       gradientSquare(0x13, 0, rb, 192),
       {{22, 20, qRgb(219, 0, 36)}, {20, 20, qRgb(160, 0, 95)}, {17, 20, qRgb(73, 0, 182)}}},
      // The focal point on the circle (at 25 px): every ray from it still meets the circle, so
      // the ratio is the distance from it over the ray's length, and the far side is blue.
      {"focal on the edge",
       gradientSquare(0x13, 0, rb, 256),
       {{22, 20, qRgb(189, 0, 66)},
        {20, 20, qRgb(139, 0, 116)},
        {17, 20, qRgb(63, 0, 192)},
        {20, 17, qRgb(105, 0, 150)},
        {2, 20, kBlue}}},
      {"focal beyond the edge is on it",
       gradientSquare(0x13, 0, rb, 700),
       {{22, 20, qRgb(189, 0, 66)}, {20, 20, qRgb(139, 0, 116)}, {17, 20, qRgb(63, 0, 192)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(0, 255, 0) + c.shape + place(1, 1) + showFrame(), 800, 800), 40, 40);
    expectPixels(img, c.probes, 14);
  }
}

namespace {

// PlaceObject2 with a clip depth (a mask up to `clipDepth`).
QByteArray placeMask(uint16_t depth, uint16_t id, uint16_t clipDepth, int32_t tx = 0, int32_t ty = 0) {
  Bits p;
  p.u8(0x46).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(20, 5).sb(tx, 20).sb(ty, 20);
  p.u16(clipDepth);
  return tag(26, p.bytes());
}

}  // namespace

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
      // Shape 1 at 5..15 px masks the sprite's square inside it, and the sprite is masked by shape 1 at 0..10 px:
      // the square shows at 5..10 px only.
      {"a masked sprite's own mask, inside the outer one",
       placeMask(1, 1, 3) + sprite(5, 1, placeMask(1, 1, 2, 100, 100) + place(2, 2) + showFrame() + end()) +
           place(2, 5),
       {{{7, 7}, 0x0000FF}, {{2, 2}, 0xFFFFFF}, {{12, 12}, 0xFFFFFF}, {{12, 7}, 0xFFFFFF}}},
      // The mask is a sprite that shows shape 1 through a clip layer of its own, at 5..10 px: only that masks.
      {"a mask whose content is masked",
       sprite(7, 1, placeMask(1, 1, 2, 100, 100) + place(2, 1) + showFrame() + end()) + placeMask(1, 7, 3) +
           place(2, 2),
       {{{7, 7}, 0x0000FF}, {{2, 2}, 0xFFFFFF}, {{12, 12}, 0xFFFFFF}, {{12, 7}, 0xFFFFFF}}},
      {"a mask whose content is masked, masking a masked sprite",
       sprite(7, 1, placeMask(1, 1, 2, 100, 100) + place(2, 1) + showFrame() + end()) + placeMask(1, 7, 3) +
           sprite(5, 1, placeMask(1, 4, 2, 150, 150) + place(2, 2) + showFrame() + end()) + place(2, 5),
       {{{8, 8}, 0x0000FF}, {{6, 6}, 0xFFFFFF}, {{2, 2}, 0xFFFFFF}, {{12, 12}, 0xFFFFFF}}},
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

namespace {

// DefineShape4 of one line from (0, 400) to (800, 400) twips, `width` twips wide, black, with flat
// caps; `scaleFlags` are its NoHScale (2) and NoVScale (1) bits.
QByteArray lineShape(uint16_t id, uint16_t width, int scaleFlags) {
  Bits s;
  s.u16(id).rect(16, 0, 800, 300, 500).rect(16, 0, 800, 400, 400).u8(0);
  s.u8(0).u8(1).u16(width);
  s.ub(1, 2).ub(0, 2).ub(0, 1).ub((scaleFlags >> 1) & 1, 1).ub(scaleFlags & 1, 1).ub(0, 1).ub(0, 5).ub(0, 1).ub(1, 2);
  s.rgba(0, 0, 0, 255);
  s.ub(0, 4).ub(1, 4);
  s.ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(12, 5).sb(0, 12).sb(400, 12).ub(1, 1);
  s.ub(1, 1).ub(1, 1).ub(10, 4).ub(0, 1).ub(0, 1).sb(800, 12);
  s.ub(0, 6);
  return tag(83, s.bytes());
}

// PlaceObject2 placing `id` at depth 1 scaled by (sx, sy) about the origin.
QByteArray placeScaled(uint16_t id, double sx, double sy) {
  Bits p;
  p.u8(0x06).u16(1).u16(id);
  p.ub(1, 1).ub(24, 5).sb(static_cast<int32_t>(sx * 65536), 24).sb(static_cast<int32_t>(sy * 65536), 24);
  p.ub(0, 1).ub(0, 5);
  return tag(26, p.bytes());
}

}  // namespace

TEST(SwfStrokes, WidthsInEachScaleMode) {
  // The line's thickness on screen: the darkness summed down one column, in pixels.
  const struct {
    const char* name;
    uint16_t width;
    int scaleFlags;
    double sx, sy, thickness;
  } cases[] = {
      {"2 px at 1:1", 40, 0, 1, 1, 2},
      // Stretched four times across: normal stretches with the shape (a line along the stretch
      // keeps its width), horizontal follows the horizontal scale alone, vertical the vertical
      // one, none neither.
      {"normal under a stretch", 40, 0, 4, 1, 2},
      {"horizontal under a stretch", 40, 1, 4, 1, 8},
      {"vertical under a stretch", 40, 2, 4, 1, 2},
      {"none under a stretch", 40, 3, 4, 1, 2},
      {"vertical under a tall stretch", 40, 2, 1, 1.5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + lineShape(1, c.width, c.scaleFlags) +
                                      placeScaled(1, c.sx, c.sy) + showFrame() + end(),
                                  800, 800),
                            40, 40);
    double dark = 0;
    for (int y = 0; y < 40; ++y) dark += (255 - qRed(img.pixel(3, y))) / 255.0;
    EXPECT_NEAR(dark, c.thickness, 0.2);
  }
}

TEST(SwfStrokes, FillsSharingAnEdgeLeaveNoSeam) {
  // A 30 px square cut from its top right corner to (cut, 30 px) into two fills that share the
  // cut: red and red, then red and blue. No pixel inside shows the white background between
  // them: red and red is red throughout, red and blue have no green.
  for (bool twoColours : {false, true}) {
    for (int cut : {0, 200}) {
      SCOPED_TRACE(testing::Message() << (twoColours ? "red and blue" : "red and red") << ", cut to " << cut);
      Bits s;
      s.u16(1).rect(16, 0, 600, 0, 600);
      s.u8(2).u8(0x00).rgba(255, 0, 0, 255).u8(0x00).rgba(twoColours ? 0 : 255, 0, twoColours ? 255 : 0, 255).u8(0);
      s.ub(2, 4).ub(0, 4);
      auto line = [&](int dx, int dy) { s.ub(1, 1).ub(1, 1).ub(12, 4).ub(1, 1).sb(dx, 14).sb(dy, 14); };
      s.ub(0, 1).ub(0x05, 5).ub(12, 5).sb(0, 12).sb(0, 12).ub(1, 2);  // move to (0, 0), fill1 = 1
      line(600, 0);
      s.ub(0, 1).ub(0x02, 5).ub(2, 2);  // the cut: fill0 = 2 on its other side
      line(cut - 600, 600);
      s.ub(0, 1).ub(0x02, 5).ub(0, 2);
      line(-cut, 0);
      line(0, -600);
      s.ub(0, 1).ub(0x07, 5).ub(12, 5).sb(600, 12).sb(0, 12).ub(0, 2).ub(2, 2);  // (600, 0), fill1 = 2
      line(0, 600);
      line(cut - 600, 0);
      s.ub(0, 6);
      // The square 5 px in from the corner of a 40 px movie: outside it everything stays white.
      const QImage img = draw(
          movie(background(255, 255, 255) + tag(32, s.bytes()) + place(1, 1, 100, 100) + showFrame() + end(), 800, 800),
          40, 40);
      int seams = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
          const QRgb c = img.pixel(x, y);
          const bool inside = x >= 5 && x < 35 && y >= 5 && y < 35;
          const bool ok = !inside      ? c == qRgb(255, 255, 255)
                          : twoColours ? qGreen(c) < 4 && qRed(c) + qBlue(c) >= 250
                                       : near(c, kRed);
          if (!ok && seams++ < 3) ADD_FAILURE() << x << "," << y << " " << hex(c);
        }
      EXPECT_EQ(seams, 0);
    }
  }
}

namespace {

// DefineShape3 of one black line from (x, y) by (dx, dy) twips, `width` twips wide.
QByteArray lineShape(uint16_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, uint16_t width) {
  Bits s;
  s.u16(id).rect(16, std::min(x, x + dx), std::max(x, x + dx), std::min(y, y + dy), std::max(y, y + dy));
  s.u8(0);                                                  // no fills
  s.u8(1).u16(width).rgba(0, 0, 0, 255);                    // one line
  s.ub(0, 4).ub(1, 4);                                      // 0 fill bits, 1 line bit
  s.ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(0, 1).ub(1, 1);  // line style 1, move to (x, y)
  s.ub(16, 5).sb(x, 16).sb(y, 16).ub(1, 1);
  s.ub(1, 1).ub(1, 1).ub(14, 4).ub(1, 1).sb(dx, 16).sb(dy, 16);  // a general straight edge
  s.ub(0, 6);
  return tag(32, s.bytes());
}

}  // namespace

TEST(SwfQuality, AntialiasingAndBitmapSmoothingFollowTheQuality) {
  // A 20 x 20 px movie on white at one pixel per 20 twips.
  using swf::Quality;
  // A red square from 5.25 to 15.25 px: pixel 5 is three quarters inside, pixel 15 a quarter.
  const QByteArray square = squareShape(1, 105, 105, 200, 255, 0, 0) + place(1, 1);
  // One-pixel black lines on whole pixels: along y = 10 px, and along x = 10 px.
  const QByteArray across = lineShape(1, 40, 200, 320, 0, 20) + place(1, 1);
  const QByteArray down = lineShape(1, 200, 40, 0, 320, 20) + place(1, 1);
  // A black line a fifth of a pixel wide along y = 10 px.
  const QByteArray thin = lineShape(1, 40, 200, 320, 0, 4) + place(1, 1);
  // A red and a blue pixel, each 10 px wide, over the top 10 px rows; smoothed, the boundary at 10 px blends.
  auto bitmap = [](uint8_t fill) {
    return lossless32(7, 2, 1, {0xFFFF0000, 0xFF0000FF}, false) + filledSquare(1, 0, 0, 400, bitmapFill(fill, 7, 200)) +
           place(1, 1);
  };
  const QByteArray smoothed = bitmap(0x41), unsmoothed = bitmap(0x43);
  const QRgb pinkish = qRgb(255, 64, 64), palePink = qRgb(255, 191, 191), grey = qRgb(128, 128, 128),
             blended = qRgb(140, 0, 115), thinGrey = qRgb(230, 230, 230);
  const struct {
    const char* name;
    Quality quality;
    QByteArray tags;
    std::initializer_list<Probe> probes;
    int tolerance;
  } cases[] = {
      {"low: a shape's edges are not blended",
       Quality::Low,
       square,
       {{5, 10, kRed}, {4, 10, kWhite}, {14, 10, kRed}, {15, 10, kWhite}},
       0},
      {"medium: they are", Quality::Medium, square, {{5, 10, pinkish}, {15, 10, palePink}}, 8},
      {"high: they are", Quality::High, square, {{5, 10, pinkish}, {15, 10, palePink}}, 8},
      {"best: they are", Quality::Best, square, {{5, 10, pinkish}, {15, 10, palePink}}, 8},
      {"low: a one-pixel line covers one row",
       Quality::Low,
       across,
       {{10, 9, kWhite}, {10, 10, kBlack}, {10, 11, kWhite}},
       0},
      {"low: and one column", Quality::Low, down, {{9, 10, kWhite}, {10, 10, kBlack}, {11, 10, kWhite}}, 0},
      {"high: it spreads over two", Quality::High, across, {{10, 9, grey}, {10, 10, grey}}, 8},
      {"low: a thinner line is a whole pixel",
       Quality::Low,
       thin,
       {{10, 9, kWhite}, {10, 10, kBlack}, {10, 11, kWhite}},
       0},
      {"medium: a thinner line is as dark as a one-pixel one",
       Quality::Medium,
       thin,
       {{10, 9, grey}, {10, 10, grey}},
       8},
      {"high: a thinner line as thin as it is", Quality::High, thin, {{10, 9, thinGrey}, {10, 10, thinGrey}}, 8},
      {"low: a smoothed bitmap fill smoothed", Quality::Low, smoothed, {{9, 5, blended}}, 12},
      {"low: an unsmoothed one not", Quality::Low, unsmoothed, {{9, 5, kRed}, {10, 5, kBlue}}, 0},
      {"medium: no bitmap smoothed", Quality::Medium, smoothed, {{9, 5, kRed}, {10, 5, kBlue}}, 0},
      {"high: a smoothed bitmap fill smoothed", Quality::High, smoothed, {{9, 5, blended}}, 12},
      {"high: an unsmoothed one not", Quality::High, unsmoothed, {{9, 5, kRed}, {10, 5, kBlue}}, 0},
      {"best: every bitmap smoothed", Quality::Best, unsmoothed, {{9, 5, blended}}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Player player(parse(movie(background(255, 255, 255) + c.tags + showFrame() + end(), 400, 400)));
    player.setQuality(c.quality);
    EXPECT_EQ(player.quality(), c.quality);
    expectPixels(paint(player, 20, 20), c.probes, c.tolerance);
  }
  // A painter that keeps the bottom of the picture between frames draws it again in the new quality.
  swf::Player player(parse(movie(background(255, 255, 255) + square + showFrame() + end(), 400, 400)));
  swf::Painter painter;
  QImage kept(20, 20, QImage::Format_ARGB32_Premultiplied);
  for (Quality q : {Quality::High, Quality::Low}) {
    player.setQuality(q);
    EXPECT_EQ(player.takeChanged(QRectF(0, 0, 20, 20)), QRegion(0, 0, 20, 20)) << "a new quality repaints it all";
    QPainter p(&kept);
    painter.paint(player, p, QRectF(0, 0, 20, 20));
  }
  EXPECT_EQ(kept, paint(player, 20, 20, QImage::Format_ARGB32_Premultiplied));
}
