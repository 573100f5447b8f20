// The colour matrix filter, exact, and the gradient glow and bevel, whose colours come from their gradient.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstring>

#include "bytes.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

// A 40 x 40 px frame of a 10 px square of (200, 100, 50) in the middle of white, with one filter.
QImage drawnWith(const QByteArray& filter) {
  Bits p;
  // The flags announce a character, a matrix and a filter list. Depth 1 and character 1 follow,
  // then a matrix without scale or rotation whose translation fields are 0 bits wide, so the
  // square stays where its shape puts it.
  p.u8(0x06).u8(0x01).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
  p.u8(1).raw(filter);
  // Sizes are in twips, 20 to a pixel: 300 + 200 in an 800 wide movie puts the square at 15..25 px
  // of 40.
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 300, 300, 200, 200, 100, 50) + tag(70, p.bytes()) +
                           showFrame() + end(),
                       800, 800));
  return paint(swf::Player(m), 40, 40, QImage::Format_RGB32);
}

QByteArray colourMatrix(const std::array<float, 20>& m) {
  Bits b;
  // The filter id is followed by all 20 floats as raw IEEE bits, row by row; memcpy takes the bits
  // without breaking aliasing rules.
  b.u8(6);
  for (float v : m) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    b.u32(bits);
  }
  return b.bytes();
}

// 16.16 fixed point, so 4 becomes 0x40000. The step through int32_t gives a negative value its
// two's complement bits, since converting a negative double straight to unsigned is undefined; v *
// 65536 has to fit in 32 signed bits.
uint32_t fixed(double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); }

// Gradient glow (4) or bevel (7) with the given stops, blur 4 px, one pass.
QByteArray gradientFilter(uint8_t id, std::initializer_list<std::pair<QRgb, uint8_t>> stops, double angle,
                          double distance, uint8_t flags) {
  Bits b;
  b.u8(id).u8(static_cast<uint8_t>(stops.size()));
  // All colours come before all ratios, so the stops are walked twice; interleaving them would
  // misplace every later field.
  for (const auto& s : stops) b.rgba(qRed(s.first), qGreen(s.first), qBlue(s.first), qAlpha(s.first));
  for (const auto& s : stops) b.u8(s.second);
  // The strength of 256 is 1.0 in 8.8 fixed point, and the low four bits of the flags hold the
  // number of passes.
  b.u32(fixed(4)).u32(fixed(4)).u32(fixed(angle)).u32(fixed(distance)).u16(256).u8(flags);
  return b.bytes();
}

}  // namespace

TEST(SwfFilters, ColourMatrixIsExact) {
  // Rows give r', g', b', a' from (r, g, b, a, 1) of the unpremultiplied colour; results saturate.
  const struct {
    const char* name;
    std::array<float, 20> m;
    // Expected pixel after blending over white. For "alpha from red", alpha is 200 * 0.5 = 100, so
    // red is 200 * 100/255 + 255 * 155/255, about 233.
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
    // One step of tolerance per channel absorbs rounding in the filter and in the blend over
    // white.
    EXPECT_LE(std::abs(qRed(got) - qRed(c.centre)), 1) << hex(got);
    EXPECT_LE(std::abs(qGreen(got) - qGreen(c.centre)), 1) << hex(got);
    EXPECT_LE(std::abs(qBlue(got) - qBlue(c.centre)), 1) << hex(got);
    // The offsets must not show here: a transparent pixel gets alpha 0 from each of these
    // matrices, even where a colour row adds 300.
    EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255)) << "the matrix leaves the empty area alone";
  }
}

TEST(SwfFilters, GradientGlowAndBevelTakeTheirColoursFromTheGradient) {
  // The colour stays green while alpha rises from 0 to 255, so the blurred coverage of the square
  // sets the glow's opacity. Zero distance keeps it centred.
  const QByteArray glow = gradientFilter(4, {{qRgba(0, 255, 0, 0), 0}, {qRgba(0, 255, 0, 255), 255}}, 0, 0, 0x21);
  // White highlight at the start, nothing in the middle, black shadow at the end; inner, one pass.
  const QByteArray bevel = gradientFilter(
      7, {{qRgba(255, 255, 255, 255), 0}, {qRgba(0, 0, 0, 0), 128}, {qRgba(0, 0, 0, 255), 255}}, M_PI / 4, 2, 0x91);
  const struct {
    const char* name;
    QByteArray filter;
    QPoint probe;
    // Blurred pixels are checked by loose bounds, untouched ones by exact colour.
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
    // Divisor and bias precede the weights, whose number is not stored, so the list must hold
    // exactly cols * rows values.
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
  // At x = 15 the window covers one transparent and two opaque pixels, giving two thirds opacity:
  // red is about 200 * 2/3 + 255/3 = 218 and blue about 118, inside the bounds of the edge case.
  const QByteArray boxAcross = convolution(3, 1, {1, 1, 1}, 3, 0, 0x00);
  const QByteArray biased = convolution(1, 1, {1}, 1, 50, 0x03);
  // Halving 200, 100, 50 gives 100, 50, 25 only because alpha is kept; if alpha were halved too,
  // white would show through.
  const QByteArray halved = convolution(1, 1, {1}, 2, 0, 0x01);  // alpha kept
  const struct {
    const char* name;
    QByteArray filters;
    // Must equal the number of filters joined in `filters`, because the count is written ahead of
    // them in the tag.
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
    // Stops the test before a player is built on a null movie.
    ASSERT_NE(m, nullptr);
    swf::Player player(m);
    // The image starts uninitialised, so the probes depend on the movie's white background being
    // painted first.
    QImage img(40, 40, QImage::Format_RGB32);
    QPainter painter(&img);
    // The target matches the movie's 40 x 40 px, so a probe's coordinates are movie pixels.
    player.paint(painter, QRectF(0, 0, 40, 40));
    const QRgb got = img.pixel(c.probe);
    EXPECT_TRUE(c.check(got)) << hex(got);
  }
}
