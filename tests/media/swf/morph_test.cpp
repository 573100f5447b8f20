// Morph shapes drawn to pixels: shapes, colours, edges and line widths blended by the ratio of each frame.
#include <gtest/gtest.h>

#include "drawing.h"

using namespace swftest;

namespace {

// A morph from a red 10 px square at (0, 0) to a blue 20 px square at (20, 20) px, its
// outline 1 px black to `endWidth` twips of white. `endCurved` bends the end square's top
// edge 5 px up.
QByteArray morphSquares(int version, bool endCurved, uint16_t endWidth = 100) {
  Bits s;
  s.u16(5).rect(20, 0, 200, 0, 200).rect(20, 400, 800, 400, 800);
  if (version == 2) s.rect(20, 0, 200, 0, 200).rect(20, 400, 800, 400, 800).u8(0);
  Bits styles;
  styles.u8(1).u8(0x00).rgba(255, 0, 0, 255).rgba(0, 0, 255, 255);  // fill
  styles.u8(1).u16(20).u16(endWidth);
  if (version == 2) styles.ub(0, 2).ub(0, 2).ub(0, 1).ub(0, 3).ub(0, 5).ub(0, 1).ub(0, 2);
  styles.rgba(0, 0, 0, 255).rgba(255, 255, 255, 255);
  Bits start;
  squareRecords(start, 0, 0, 200, 1, 1);
  Bits endEdges;
  squareRecords(endEdges, 400, 400, 400, 0, 0, endCurved);
  const QByteArray startBytes = styles.bytes() + start.bytes();
  s.u32(static_cast<uint32_t>(startBytes.size())).raw(startBytes).raw(endEdges.bytes());
  return tag(version == 2 ? 84 : 46, s.bytes());
}

QByteArray placeRatio(uint16_t depth, uint16_t id, uint16_t ratio) {
  Bits p;
  p.u8(0x12).u16(depth).u16(id).u16(ratio);
  return tag(26, p.bytes());
}

}  // namespace

TEST(SwfMorph, ShapesColoursAndEdgesBlendByRatio) {
  const struct {
    const char* name;
    int version;
    bool curved;
    uint16_t ratio;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"start", 1, false, 0, {{5, 5, kRed}, {15, 15, kWhite}, {30, 30, kWhite}}},
      {"end", 1, false, 65535, {{5, 5, kWhite}, {30, 30, kBlue}, {21, 30, kWhite}}},
      // Half way: a 15 px square from 10 to 25 px, half red half blue.
      {"half",
       1,
       false,
       32768,
       {{6, 17, kWhite}, {14, 14, qRgb(127, 0, 128)}, {21, 21, qRgb(127, 0, 128)}, {28, 28, kWhite}}},
      {"half, version 2", 2, false, 32768, {{14, 14, qRgb(127, 0, 128)}, {28, 28, kWhite}}},
      // The end square's top bulges 5 px up: at the end a point above the square is filled.
      {"end, straight edge paired with a curve", 1, true, 65535, {{30, 17, kBlue}, {30, 30, kBlue}}},
      {"start, straight edge paired with a curve", 2, true, 0, {{5, 5, kRed}, {30, 17, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + morphSquares(c.version, c.curved, c.curved ? 20 : 100) +
                                      placeRatio(1, 5, c.ratio) + showFrame(),
                                  1000, 1000),
                            50, 50);
    expectPixels(img, c.probes, 6);
  }
}

TEST(SwfMorph, LineWidthBlends) {
  // Outline 1 px black at the start, 5 px white at the end: half way 3 px of grey.
  const QImage img =
      draw(movie(background(0, 255, 0) + morphSquares(1, false) + placeRatio(1, 5, 32768) + showFrame(), 1000, 1000),
           50, 50);
  expectPixels(img, {{17, 10, kGrey}, {17, 9, kGrey}, {17, 7, kGreen}, {17, 14, qRgb(127, 0, 128)}}, 12);
}

TEST(SwfMorph, RatioChangesAcrossFrames) {
  // A move that gives a new ratio redraws the morph there.
  Bits modify;
  modify.u8(0x11).u16(1).u16(65535);
  const QByteArray bytes = movie(background(255, 255, 255) + morphSquares(1, false) + placeRatio(1, 5, 0) +
                                     showFrame() + tag(26, modify.bytes()) + showFrame(),
                                 1000, 1000, 12 << 8, 2);
  expectPixels(draw(bytes, 50, 50, 0), {{5, 5, kRed}, {30, 30, kWhite}});
  // Only the morph's bounds at the old and the new ratio count as changed.
  swf::Player player(swf::parseMovie(bytes));
  const QRectF target(0, 0, 50, 50);
  player.takeChanged(target);
  player.advance();
  const QRegion changed = player.takeChanged(target);
  for (QPoint in : {QPoint(5, 5), QPoint(30, 30)}) EXPECT_TRUE(changed.contains(in)) << in.x() << "," << in.y();
  for (QPoint out : {QPoint(45, 45), QPoint(5, 35), QPoint(35, 5)})
    EXPECT_FALSE(changed.contains(out)) << out.x() << "," << out.y();
  expectPixels(draw(bytes, 50, 50, 1), {{5, 5, kWhite}, {30, 30, kBlue}});
}
