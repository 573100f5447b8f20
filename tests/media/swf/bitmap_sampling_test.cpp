// How bitmap fills sample their bitmap under a scaled or turned matrix: fills that are not smoothed take the nearest
// texel at any angle or scale, smoothed ones blend the four nearest; clipped fills continue their edge pixels,
// repeating ones tile; and each quality smooths as its fills ask, never, or always.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "drawing.h"

using namespace swftest;

namespace {

// The bitmap filled with: red green over blue black, 2 x 2.
const QRgb kTexels[] = {kRed, kGreen, kBlue, kBlack};

// What every pixel inside the 40 x 40 px square should hold beyond the probes.
enum class Colours { Any, OnlyTexels, SomeBlended };

struct Case {
  const char* name;
  uint8_t type;       // 0x40 repeating smoothed, 0x41 clipped smoothed, 0x42 repeating, 0x43 clipped
  QByteArray matrix;  // bitmap pixels to twips
  swf::Quality quality;
  std::initializer_list<Probe> probes;
  int tolerance;
  Colours colours;
};

// Each texel 10 x 10 px: the bitmap scaled by 200 twips a texel.
QByteArray tenfold(int32_t tx = 0, int32_t ty = 0) { return matrix(200, 0, 0, 200, tx, ty); }
// Turned a quarter clockwise on screen about the origin and moved right by 20 px: the bitmap's x runs down the
// screen and its y to the left, so its top left texel (red) lands at the top right, its bottom left (blue) at the
// top left.
QByteArray quarterTurn() { return matrix(0, 200, -200, 0, 400, 0); }
// Turned an eighth: no texel edge lies along a pixel's.
QByteArray eighthTurn() {
  const double k = 200 * std::sqrt(0.5);
  return matrix(k, k, -k, k, 400, 0);
}

QImage drawCase(const Case& c) {
  const QByteArray bitmap = lossless32(7, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}, false);
  swf::Player player(
      parse(movie(background(255, 255, 255) + bitmap + filledSquare(1, 0, 0, 800, bitmapFill(c.type, 7, c.matrix)) +
                      place(1, 1) + showFrame() + end(),
                  800, 800)));
  player.setQuality(c.quality);
  return paint(player, 40, 40);
}

// How many pixels inside the square hold none of the texels' colours exactly.
int blendedPixels(const QImage& img) {
  const std::set<QRgb> texels(std::begin(kTexels), std::end(kTexels));
  int blended = 0;
  for (int y = 1; y < 39; ++y)
    for (int x = 1; x < 39; ++x) blended += texels.count(img.pixel(x, y) | 0xFF000000u) ? 0 : 1;
  return blended;
}

}  // namespace

TEST(SwfBitmapSampling, NearestOrBlendedClampedOrTiled) {
  using swf::Quality;
  // Smoothed, a pixel centre 0.55 of the way from one texel centre to the next takes 0.45 of the first's colour.
  const QRgb redToGreen = qRgb(115, 140, 0), redToBlue = qRgb(115, 0, 140), allFour = qRgb(52, 63, 63);
  // Repeating, the row above the top one is the bottom row, so 0.05 of it comes in at y = 4.5 px: 0.95 of the way
  // from green to red (0.55 red) and 0.05 of the way from black to blue.
  const QRgb greenToRedTiled = qRgb(133, 109, 7), blueToRedTiled = qRgb(133, 7, 109);
  const Case cases[] = {
      {"not smoothed, ten times: hard blocks",
       0x43,
       tenfold(),
       Quality::High,
       {{0, 0, kRed}, {9, 9, kRed}, {10, 9, kGreen}, {9, 10, kBlue}, {10, 10, kBlack}, {19, 19, kBlack}},
       0,
       Colours::OnlyTexels},
      {"smoothed, ten times: blended between texel centres",
       0x41,
       tenfold(),
       Quality::High,
       {{10, 4, redToGreen}, {4, 10, redToBlue}, {10, 10, allFour}, {14, 4, qRgb(13, 242, 0)}},
       4,
       Colours::SomeBlended},
      {"not smoothed, a quarter turn: the blocks turned",
       0x43,
       quarterTurn(),
       Quality::High,
       {{9, 9, kBlue}, {10, 9, kRed}, {9, 10, kBlack}, {10, 10, kGreen}, {0, 0, kBlue}, {19, 19, kGreen}},
       0,
       Colours::OnlyTexels},
      {"clipped, a quarter turn: the edges continue",
       0x43,
       quarterTurn(),
       Quality::High,
       {{30, 5, kRed}, {30, 15, kGreen}, {5, 30, kBlack}, {15, 30, kGreen}, {30, 30, kGreen}},
       0,
       Colours::OnlyTexels},
      {"repeating, a quarter turn: tiled",
       0x42,
       quarterTurn(),
       Quality::High,
       {{25, 5, kBlue}, {35, 5, kRed}, {5, 25, kBlue}, {35, 35, kGreen}},
       0,
       Colours::OnlyTexels},
      {"not smoothed, an eighth turn: still the nearest texel",
       0x42,
       eighthTurn(),
       Quality::High,
       {},
       0,
       Colours::OnlyTexels},
      {"smoothed, an eighth turn: blended", 0x40, eighthTurn(), Quality::High, {}, 0, Colours::SomeBlended},
      {"not smoothed, shrunk to a third: the nearest texel",
       0x42,
       matrix(7, 0, 0, 7, 0, 0),
       Quality::High,
       {},
       0,
       Colours::OnlyTexels},
      {"clipped and not smoothed beyond the bitmap: its edge pixels",
       0x43,
       tenfold(),
       Quality::High,
       {{25, 5, kGreen}, {39, 9, kGreen}, {5, 39, kBlue}, {39, 39, kBlack}},
       0,
       Colours::OnlyTexels},
      {"repeating and not smoothed beyond the bitmap: tiles",
       0x42,
       tenfold(),
       Quality::High,
       {{25, 5, kRed}, {35, 5, kGreen}, {25, 35, kBlue}, {39, 39, kBlack}},
       0,
       Colours::OnlyTexels},
      {"clipped and smoothed beyond the bitmap: its edge pixels unblended",
       0x41,
       tenfold(),
       Quality::High,
       {{0, 4, kRed}, {30, 4, kGreen}, {4, 30, kBlue}, {30, 30, kBlack}},
       0,
       Colours::SomeBlended},
      {"repeating and smoothed: blended across the seam with the next tile",
       0x40,
       tenfold(),
       Quality::High,
       {{20, 4, greenToRedTiled}, {0, 4, greenToRedTiled}, {4, 20, blueToRedTiled}},
       4,
       Colours::SomeBlended},
      {"low quality: a fill not smoothed stays in blocks",
       0x43,
       tenfold(),
       Quality::Low,
       {{9, 9, kRed}, {10, 9, kGreen}, {9, 10, kBlue}, {10, 10, kBlack}},
       0,
       Colours::OnlyTexels},
      {"low quality: a smoothed fill still smoothed",
       0x41,
       tenfold(),
       Quality::Low,
       {{10, 4, redToGreen}, {10, 10, allFour}},
       4,
       Colours::SomeBlended},
      {"medium quality: none smoothed",
       0x41,
       tenfold(),
       Quality::Medium,
       {{9, 4, kRed}, {10, 4, kGreen}},
       0,
       Colours::OnlyTexels},
      {"best quality: all smoothed", 0x43, tenfold(), Quality::Best, {{10, 4, redToGreen}}, 4, Colours::SomeBlended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = drawCase(c);
    expectPixels(img, c.probes, c.tolerance);
    if (c.colours == Colours::OnlyTexels) {
      EXPECT_EQ(blendedPixels(img), 0);
    } else if (c.colours == Colours::SomeBlended) {
      EXPECT_GT(blendedPixels(img), 0);
    }
  }
}
