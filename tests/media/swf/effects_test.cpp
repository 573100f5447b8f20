// Filters and blend modes: the colour matrix filter, exact; the gradient glow and bevel, whose colours come from their
// gradient; drop shadow, blur, glow and bevel near their object; each blend mode over known colours.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstring>
#include <random>

#include "bytes.h"
#include "drawing.h"
#include "painting.h"
#include "planes.h"
#include "swf.h"

using namespace swftest;

namespace {

// A 40 x 40 px frame of a 10 px square of (200, 100, 50) in the middle of white, with one filter.
QImage drawnWith(const QByteArray& filter) {
  Bits p;
  p.u8(0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
  p.u8(1).raw(filter);
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 300, 300, 200, 200, 100, 50) + tag(70, p.bytes()) +
                           showFrame() + end(),
                       800, 800));
  return paint(swf::Player(m), 40, 40, QImage::Format_RGB32);
}

QByteArray colourMatrix(const std::array<float, 20>& m) {
  Bits b;
  b.u8(6);
  for (float v : m) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    b.u32(bits);
  }
  return b.bytes();
}

uint32_t fixed(double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); }

// Gradient glow (4) or bevel (7) with the given stops, blur 4 px, one pass.
QByteArray gradientFilter(uint8_t id, std::initializer_list<std::pair<QRgb, uint8_t>> stops, double angle,
                          double distance, uint8_t flags) {
  Bits b;
  b.u8(id).u8(static_cast<uint8_t>(stops.size()));
  for (const auto& s : stops) b.rgba(qRed(s.first), qGreen(s.first), qBlue(s.first), qAlpha(s.first));
  for (const auto& s : stops) b.u8(s.second);
  b.u32(fixed(4)).u32(fixed(4)).u32(fixed(angle)).u32(fixed(distance)).u16(256).u8(flags);
  return b.bytes();
}

}  // namespace

TEST(SwfFilters, ColourMatrixIsExact) {
  // Rows give r', g', b', a' from (r, g, b, a, 1) of the unpremultiplied colour; results saturate.
  const struct {
    const char* name;
    std::array<float, 20> m;
    QRgb centre;
  } cases[] = {
      {"identity", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, qRgb(200, 100, 50)},
      {"luminance grey",
       {0.3086f, 0.6094f, 0.082f, 0, 0, 0.3086f, 0.6094f, 0.082f, 0, 0, 0.3086f, 0.6094f, 0.082f, 0, 0, 0, 0, 0, 1, 0},
       qRgb(127, 127, 127)},
      {"red and blue swapped, an offset",
       {0, 0, 1, 0, 10, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
       qRgb(60, 100, 200)},
      {"saturating", {2, 0, 0, 0, 0, 0, 0, 0, 0, -20, 0, 0, 1, 0, 300, 0, 0, 0, 1, 0}, qRgb(255, 0, 255)},
      {"half alpha over white", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}, qRgb(227, 177, 152)},
      {"alpha from red", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0}, qRgb(233, 194, 175)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = drawnWith(colourMatrix(c.m));
    const QRgb got = img.pixel(20, 20);
    EXPECT_LE(std::abs(qRed(got) - qRed(c.centre)), 1) << hex(got);
    EXPECT_LE(std::abs(qGreen(got) - qGreen(c.centre)), 1) << hex(got);
    EXPECT_LE(std::abs(qBlue(got) - qBlue(c.centre)), 1) << hex(got);
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255)) << "the matrix leaves the empty area alone";
  }
}

TEST(SwfFilters, GradientGlowAndBevelTakeTheirColoursFromTheGradient) {
  const QByteArray glow = gradientFilter(4, {{qRgba(0, 255, 0, 0), 0}, {qRgba(0, 255, 0, 255), 255}}, 0, 0, 0x21);
  // White highlight at the start, nothing in the middle, black shadow at the end; inner, one pass.
  const QByteArray bevel = gradientFilter(
      7, {{qRgba(255, 255, 255, 255), 0}, {qRgba(0, 0, 0, 0), 128}, {qRgba(0, 0, 0, 255), 255}}, M_PI / 4, 2, 0xB1);
  const struct {
    const char* name;
    QByteArray filter;
    QPoint probe;
    bool (*check)(QRgb);
  } cases[] = {
      {"glow around the square", glow, {13, 20}, [](QRgb c) { return qGreen(c) > 200 && qRed(c) < 230; }},
      {"the square itself unchanged", glow, {20, 20}, [](QRgb c) { return c == qRgb(200, 100, 50); }},
      {"far away nothing", glow, {2, 2}, [](QRgb c) { return c == qRgb(255, 255, 255); }},
      {"bevel lights the top left inside", bevel, {16, 16}, [](QRgb c) { return qBlue(c) > 80; }},
      {"bevel darkens the bottom right inside", bevel, {24, 24}, [](QRgb c) { return qRed(c) < 170; }},
      {"bevel leaves the middle", bevel, {20, 20}, [](QRgb c) { return c == qRgb(200, 100, 50); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRgb got = drawnWith(c.filter).pixel(c.probe);
    EXPECT_TRUE(c.check(got)) << hex(got);
  }
}

TEST(SwfFilters, ConvolutionWeighsTheNeighbours) {
  // Kernels over the 10 px square at 15..25 px; the filters after the convolution apply to what it made.
  auto convolution = [](int cols, int rows, std::vector<float> weights, float divisor, float bias, uint8_t flags) {
    Bits b;
    b.u8(5).u8(static_cast<uint8_t>(cols)).u8(static_cast<uint8_t>(rows));
    auto f32 = [&](float v) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      b.u32(bits);
    };
    f32(divisor);
    f32(bias);
    for (float w : weights) f32(w);
    b.rgba(0, 0, 0, 0).u8(flags);
    return b.bytes();
  };
  const QByteArray identity = convolution(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, 0, 0x03);
  const QByteArray onlyBlue = colourMatrix({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
  const QByteArray boxAcross = convolution(3, 1, {1, 1, 1}, 3, 0, 0x00);
  const QByteArray biased = convolution(1, 1, {1}, 1, 50, 0x03);
  const QByteArray halved = convolution(1, 1, {1}, 2, 0, 0x01);  // alpha kept
  const struct {
    const char* name;
    QByteArray filters;
    int count;
    QPoint probe;
    bool (*check)(QRgb);
  } cases[] = {
      {"identity, then a colour matrix", identity + onlyBlue, 2, {20, 20}, [](QRgb c) { return c == qRgb(0, 0, 50); }},
      {"a box across keeps the middle", boxAcross, 1, {20, 20}, [](QRgb c) { return c == qRgb(200, 100, 50); }},
      {"a box across softens the edge",
       boxAcross,
       1,
       {15, 20},
       [](QRgb c) { return qRed(c) > 150 && qRed(c) < 250 && qBlue(c) > 60 && qBlue(c) < 250; }},
      {"a bias adds", biased, 1, {20, 20}, [](QRgb c) { return c == qRgb(250, 150, 100); }},
      {"a divisor divides, alpha kept", halved, 1, {20, 20}, [](QRgb c) { return c == qRgb(100, 50, 25); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bits p;
    p.u8(0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
    p.u8(static_cast<uint8_t>(c.count)).raw(c.filters);
    auto m = swf::parseMovie(movie(background(255, 255, 255) + squareShape(1, 300, 300, 200, 200, 100, 50) +
                                       tag(70, p.bytes()) + showFrame() + end(),
                                   800, 800));
    ASSERT_NE(m, nullptr);
    swf::Player player(m);
    QImage img(40, 40, QImage::Format_RGB32);
    QPainter painter(&img);
    player.paint(painter, QRectF(0, 0, 40, 40));
    const QRgb got = img.pixel(c.probe);
    EXPECT_TRUE(c.check(got)) << hex(got);
  }
}

namespace {

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// PlaceObject3 placing `id` with a blend mode.
QByteArray placeBlend(uint16_t depth, uint16_t id, int mode) {
  Bits p;
  p.u8(0x06).u8(0x02).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(0, 5);
  p.u8(static_cast<uint8_t>(mode));
  return tag(70, p.bytes());
}

}  // namespace

TEST(SwfBlend, EachModeOverKnownColours) {
  // A backdrop square of (200, 100, 50) and over it a square of (100, 150, 250), opaque,
  // then at alpha 0.5 (128), with each blend mode. Expected values from the W3C separable
  // formulas (add and subtract clamp, invert = 1 - backdrop), rounded; add, subtract and
  // invert take the source's colour whole however see-through it is, as Flash draws them.
  const struct {
    int mode;
    QRgb opaque, half;
  } cases[] = {
      {1, rgb(100, 150, 250), rgb(150, 125, 150)}, {2, rgb(100, 150, 250), rgb(150, 125, 150)},
      {3, rgb(78, 59, 49), rgb(139, 79, 50)},      {4, rgb(222, 191, 251), rgb(211, 146, 151)},
      {5, rgb(200, 150, 250), rgb(200, 125, 150)}, {6, rgb(100, 100, 50), rgb(150, 100, 50)},
      {7, rgb(100, 50, 200), rgb(150, 75, 125)},   {8, rgb(255, 250, 255), rgb(255, 250, 255)},
      {9, rgb(100, 0, 0), rgb(100, 0, 0)},         {10, rgb(55, 155, 205), rgb(55, 155, 205)},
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
  // A sprite drawn as a layer holds a red square and, over its top left quarter, a black square,
  // opaque or at alpha 0.5, with blend mode alpha (the layer keeps the square's alpha where the
  // square lies) or erase (it keeps the complement). Both leave the rest of the layer alone.
  // Outside the sprite's layer the same modes draw nothing.
  const struct {
    int mode, alpha;
    QRgb left;
  } cases[] = {
      {11, 255, rgb(255, 0, 0)},
      {11, 128, rgb(255, 127, 127)},
      {12, 255, rgb(255, 255, 255)},
      {12, 128, rgb(255, 128, 128)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", alpha " << c.alpha);
    const QByteArray inner = place(1, 1) + placeBlend(2, 2, c.mode) + showFrame() + end();
    Bits layerPlace;
    layerPlace.u8(0x06).u8(0x02).u16(1).u16(3).ub(0, 1).ub(0, 1).ub(0, 5).u8(2);
    const QByteArray tags = background(255, 255, 255) + squareShape(1, 0, 0, 200, 255, 0, 0) +
                            squareShape(2, 0, 0, 100, 0, 0, 0, static_cast<uint8_t>(c.alpha)) + sprite(3, 1, inner) +
                            tag(70, layerPlace.bytes()) + placeBlend(2, 2, c.mode) + showFrame() + end();
    swf::Player player(parse(movie(tags, 200, 200)));
    const QImage img = paint(player, 10, 10);
    const QRgb left = img.pixel(2, 2), right = img.pixel(8, 2);
    EXPECT_TRUE(near(left, c.left, 2)) << hex(left);
    EXPECT_TRUE(near(right, rgb(255, 0, 0), 2)) << hex(right);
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
                                .u8(0xB1)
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

namespace {

uint32_t fixed16(double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); }

QByteArray blurFilter(double amount, int passes) {
  return Bits().u8(1).u32(fixed16(amount)).u32(fixed16(amount)).u8(static_cast<uint8_t>(passes << 3)).bytes();
}

// A red glow: `flags` are inner, knockout, composite source (then five bits of passes).
QByteArray glowFilter(double blur, double strength, uint8_t flags) {
  return Bits()
      .u8(2)
      .rgba(255, 0, 0, 255)
      .u32(fixed16(blur))
      .u32(fixed16(blur))
      .u16(static_cast<uint16_t>(strength * 256))
      .u8(flags)
      .bytes();
}

QByteArray shadowFilter(double blur, double distance, uint8_t flags) {
  return Bits()
      .u8(0)
      .rgba(255, 0, 0, 255)
      .u32(fixed16(blur))
      .u32(fixed16(blur))
      .u32(0)
      .u32(fixed16(distance))
      .u16(256)
      .u8(flags)
      .bytes();
}

}  // namespace

TEST(SwfFilters, FlashBoxBlurPassesStrengthAndComposition) {
  // A black 10 px square from 15 to 25 px in a white movie 40 px high (200 wide for the far
  // shadow), with one filter and, when given, a colour transform adding 255 to blue. A blur
  // of amount a is a box of 2r + 1 pixels around each pixel with r = round((a - 1) / 2): at 3
  // (and at 2) the pixel left of the edge gets a third of the square, the one before it none.
  const struct {
    const char* name;
    QByteArray filter;
    bool blue;
    std::vector<std::pair<QPoint, QRgb>> probes;
  } cases[] = {
      {"blur 3",
       blurFilter(3, 1),
       false,
       {{{14, 20}, rgb(170, 170, 170)}, {{15, 20}, rgb(85, 85, 85)}, {{13, 20}, rgb(255, 255, 255)}}},
      {"blur 2 rounds to the same box",
       blurFilter(2, 1),
       false,
       {{{14, 20}, rgb(170, 170, 170)}, {{13, 20}, rgb(255, 255, 255)}}},
      {"blur under two pixels does nothing",
       blurFilter(1.9, 1),
       false,
       {{{14, 20}, rgb(255, 255, 255)}, {{15, 20}, rgb(0, 0, 0)}}},
      {"no passes, no blur", blurFilter(9, 0), false, {{{14, 20}, rgb(255, 255, 255)}, {{15, 20}, rgb(0, 0, 0)}}},
      {"fifteen passes reach further than three", blurFilter(3, 15), false, {{{29, 20}, rgb(238, 238, 238)}}},
      {"the colour transform before the blur",
       blurFilter(3, 1),
       true,
       {{{15, 20}, rgb(85, 85, 255)}, {{14, 20}, rgb(170, 170, 255)}}},
      {"glow at strength 1", glowFilter(3, 1, 0x21), false, {{{14, 20}, rgb(255, 170, 170)}, {{20, 20}, rgb(0, 0, 0)}}},
      {"glow at strength 2", glowFilter(3, 2, 0x21), false, {{{14, 20}, rgb(255, 85, 85)}}},
      {"glow at strength 3 saturates", glowFilter(3, 3, 0x21), false, {{{14, 20}, rgb(255, 0, 0)}}},
      {"knockout: the glow outside only",
       glowFilter(3, 1, 0x61),
       false,
       {{{14, 20}, rgb(255, 170, 170)}, {{20, 20}, rgb(255, 255, 255)}}},
      {"source not composited: the glow whole",
       glowFilter(3, 1, 0x01),
       false,
       {{{14, 20}, rgb(255, 170, 170)}, {{20, 20}, rgb(255, 0, 0)}}},
      {"inner glow without the source",
       glowFilter(3, 1, 0x81),
       false,
       {{{15, 20}, rgb(255, 170, 170)}, {{20, 20}, rgb(255, 255, 255)}, {{14, 20}, rgb(255, 255, 255)}}},
      {"a shadow 150 px away",
       shadowFilter(0, 150, 0x21),
       false,
       {{{170, 20}, rgb(255, 0, 0)}, {{20, 20}, rgb(0, 0, 0)}, {{150, 20}, rgb(255, 255, 255)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bits p;
    p.u8(c.blue ? 0x0E : 0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
    if (c.blue) p.align().ub(1, 1).ub(0, 1).ub(10, 4).sb(0, 10).sb(0, 10).sb(255, 10).sb(0, 10);
    p.u8(1).raw(c.filter);
    const QImage img = draw(movie(background(255, 255, 255) + squareShape(1, 300, 300, 200, 0, 0, 0) +
                                      tag(70, p.bytes()) + showFrame() + end(),
                                  4000, 800),
                            200, 40);
    for (const auto& [pt, want] : c.probes)
      EXPECT_TRUE(near(img.pixel(pt), want, 2)) << pt.x() << "," << pt.y() << " " << hex(img.pixel(pt));
  }
}

TEST(SwfPlaceObject3, OpaqueBackgroundFillsTheBoundsAndCacheAsBitmapDrawsAsBefore) {
  // A 40 x 40 px movie on white. Sprite 5 holds two 5 px red squares, at 5..10 px and 25..30 px: its bounds are
  // 5..30 px, and an opaque background fills what the squares leave of them.
  const QByteArray defs = squareShape(1, 0, 0, 100, 255, 0, 0) +
                          sprite(5, 1, place(1, 1, 100, 100) + place(2, 1, 500, 500) + showFrame() + end());
  Bits zeroGreenAddBlue;  // green times 0, blue plus 255
  zeroGreenAddBlue.ub(1, 1).ub(1, 1).ub(10, 4);
  for (int v : {256, 0, 256, 256, 0, 0, 255, 0}) zeroGreenAddBlue.sb(v, 10);
  const QRgb green = qRgb(0, 255, 0), clearGreen = qRgba(0, 255, 0, 0);
  const struct {
    const char* name;
    QByteArray tags;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"the backing fills the sprite's bounds under it",
       placeObject3(1, 5, matrix(1, 1, 0, 0), green),
       {{7, 7, kRed},
        {27, 27, kRed},
        {17, 17, green},
        {27, 7, green},
        {6, 28, green},
        {3, 3, kWhite},
        {32, 32, kWhite}}},
      {"its alpha does not count: the backing is opaque",
       placeObject3(1, 5, matrix(1, 1, 0, 0), clearGreen),
       {{17, 17, green}, {7, 7, kRed}}},
      {"scaled with its object",
       placeObject3(1, 5, matrix(0.5, 0.5, 0, 0), green),
       {{10, 10, green}, {20, 20, kWhite}}},
      {"coloured by the object's colour transform",
       placeObject3(1, 5, matrix(1, 1, 0, 0), green, false, zeroGreenAddBlue.bytes()),
       {{17, 17, kBlue}, {7, 7, qRgb(255, 0, 255)}}},
      {"given later by a move", place(1, 5) + placeObject3(1, 0, {}, green), {{17, 17, green}, {7, 7, kRed}}},
      {"under the objects above it", placeObject3(1, 5, {}, green) + place(2, 1, 300, 300), {{17, 17, kRed}}},
      {"cached as a bitmap, drawn as without",
       placeObject3(1, 5, {}, std::nullopt, true),
       {{7, 7, kRed}, {17, 17, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectPixels(draw(movie(background(255, 255, 255) + defs + c.tags + showFrame() + end(), 800, 800), 40, 40),
                 c.probes);
  }
}

TEST(SwfFilters, WideBlursKeepTheirPixels) {
  // A 20 px square (black, or red at half alpha) at 60..80 x 40..60 px of a 160 x 100 px white movie, under blurs
  // wide enough to be worked on a shrunk plane; every pixel probed is the one these filters have always drawn.
  const QByteArray gradientGlow =
      gradientFilter(4, {{qRgba(0, 0, 255, 0), 0}, {qRgba(0, 255, 0, 255), 255}}, 0, 0, 0x21);
  const QByteArray shadow = Bits()
                                .u8(0)
                                .rgba(40, 0, 90, 200)
                                .u32(fixed16(48))
                                .u32(fixed16(48))
                                .u32(fixed16(0.5))
                                .u32(fixed16(20))
                                .u16(384)
                                .u8(0x22)
                                .bytes();
  const struct {
    const char* name;
    QByteArray filter;
    uint8_t squareAlpha;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"a glow 40 px wide",
       glowFilter(40, 1, 0x21),
       255,
       {{58, 50, 0xffc7c7}, {45, 50, 0xffecec}, {70, 20, 0xfffbfb}, {70, 50, kBlack}}},
      {"a glow 100 px wide, twice, in a see-through colour",
       Bits().u8(2).rgba(0, 128, 255, 200).u32(fixed16(100)).u32(fixed16(100)).u16(384).u8(0x22).bytes(),
       255,
       {{58, 50, 0xf5faff}, {20, 50, 0xf9fcff}, {150, 90, 0xfeffff}}},
      {"under a see-through square",
       glowFilter(64, 1, 0x21),
       128,
       {{70, 50, 0xff7979}, {59, 50, 0xfff4f4}, {30, 80, 0xfffdfd}}},
      {"inner, knocked out", glowFilter(64, 1, 0xE1), 255, {{61, 50, 0xff1616}, {70, 50, 0xff1616}, {58, 50, kWhite}}},
      {"a shadow 20 px away", shadow, 255, {{85, 55, 0xe1dbe8}, {100, 70, 0xe7e3ed}, {55, 45, 0xf5f3f7}}},
      {"a gradient glow", gradientGlow, 128, {{58, 50, 0xe5e8fc}, {40, 30, kWhite}, {70, 50, 0xbf5f5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bits p;
    p.u8(0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
    p.u8(1).raw(c.filter);
    const QByteArray square = c.squareAlpha == 255 ? squareShape(1, 1200, 800, 400, 0, 0, 0)
                                                   : squareShape(1, 1200, 800, 400, 255, 0, 0, c.squareAlpha);
    expectPixels(draw(movie(background(255, 255, 255) + square + tag(70, p.bytes()) + showFrame() + end(), 3200, 2000),
                      160, 100),
                 c.probes, 0);
  }
}

// The vertical pass of a blur works on blocks of neighbouring columns: each column must come out bit for bit as it
// does blurred alone, whatever the width (a last block of fewer columns) and the radius against the height.
TEST(SwfFilters, BlurringColumnsInBlocksChangesNoBit) {
  const auto alone = [](std::vector<float> plane, int w, int h, int ry) {
    std::vector<float> line(static_cast<size_t>(h));
    for (int x = 0; x < w; ++x) {
      auto at = [&](int y) -> float& { return plane[static_cast<size_t>(y) * w + x]; };
      double sum = 0;
      for (int y = -ry; y <= ry; ++y) sum += (y >= 0 && y < h) ? at(y) : 0;
      for (int y = 0; y < h; ++y) {
        line[y] = static_cast<float>(sum / (2 * ry + 1));
        if (y - ry >= 0) sum -= at(y - ry);
        if (y + ry + 1 < h) sum += at(y + ry + 1);
      }
      for (int y = 0; y < h; ++y) at(y) = line[y];
    }
    return plane;
  };
  std::mt19937 random(7);
  for (const QSize size : {QSize(1, 5), QSize(17, 9), QSize(40, 33)}) {
    for (int ry : {1, 4, 40}) {
      std::vector<float> plane(static_cast<size_t>(size.width()) * size.height());
      for (float& v : plane) v = static_cast<float>(random() % 256) / 3;
      std::vector<float> blocks = plane;
      swf::blurPlane(blocks, size, {0, ry, 1});
      EXPECT_EQ(blocks, alone(plane, size.width(), size.height(), ry))
          << size.width() << "x" << size.height() << " " << ry;
    }
  }
}
