// What Flash-authored movies carry beyond plain shapes, drawn to pixels: bitmaps and
// bitmap fills, morph shapes, glyph and edit text, gradient corner cases and LZMA files.
#include <gtest/gtest.h>
#include <lzma.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include "bytes.h"
#include "painting.h"
#include "reader.h"
#include "render.h"
#include "swf.h"

using namespace swftest;

namespace {

// Draws frame 0 (after `ratioFrames` advances) at one pixel per 20 twips.
// With SWF_FIXTURE_DIR set, every fixture drawn is also written there (to look at with swf2png).
QImage draw(const QByteArray& bytes, int w, int h, int advances = 0) {
  if (const QString dir = qEnvironmentVariable("SWF_FIXTURE_DIR"); !dir.isEmpty()) {
    static int counter = 0;
    QFile f(QStringLiteral("%1/%2-%3.swf")
                .arg(dir, testing::UnitTest::GetInstance()->current_test_info()->name())
                .arg(++counter, 2, 10, QChar('0')));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  auto m = parse(bytes);
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  if (!m) return img;
  swf::Player player(m);
  for (int i = 0; i < advances; ++i) player.advance();
  QPainter p(&img);
  player.paint(p, QRectF(0, 0, w, h));
  return img;
}

// Shape records of a square (x, y, side in twips) drawn clockwise on screen, with fill1
// = `fill` and line = `line`, into `s` (bit widths: 2 fill bits, 1 line bit).
void squareRecords(Bits& s, int32_t x, int32_t y, int32_t size, int fill = 1, int line = 0, bool curvedTop = false) {
  s.ub(2, 4).ub(1, 4);
  s.ub(0, 1).ub(0, 1).ub(1, 1).ub(1, 1).ub(0, 1).ub(1, 1);  // line, fill1, move
  s.ub(20, 5).sb(x, 20).sb(y, 20).ub(fill, 2).ub(line, 1);
  if (curvedTop) {  // the top side as a curve with its control point bowing upwards
    s.ub(1, 1).ub(0, 1).ub(14, 4).sb(size / 2, 16).sb(-size / 2, 16).sb(size / 2, 16).sb(size / 2, 16);
  } else {
    s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(size, 16);
  }
  s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(size, 16);
  s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(-size, 16);
  s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(-size, 16);
  s.ub(0, 6);
}

// DefineShape3 (or 4) square from (x, y) with side `size` filled by the given FILLSTYLE bytes.
QByteArray filledSquare(uint16_t id, int32_t x, int32_t y, int32_t size, const QByteArray& fillStyle, int version = 3) {
  Bits s;
  s.u16(id).rect(20, x, x + size, y, y + size);
  if (version == 4) s.rect(20, x, x + size, y, y + size).u8(0);
  s.u8(1).raw(fillStyle).u8(0);
  squareRecords(s, x, y, size);
  return tag(version == 4 ? 83 : 32, s.bytes());
}

QByteArray matrix(double sx, double sy, int32_t tx, int32_t ty) {
  Bits m;
  m.ub(1, 1).ub(31, 5).sb(int32_t(sx * 65536), 31).sb(int32_t(sy * 65536), 31);
  m.ub(0, 1).ub(24, 5).sb(tx, 24).sb(ty, 24);
  return m.bytes();
}

QByteArray bitmapFill(uint8_t type, uint16_t bitmapId, double scale, int32_t tx = 0, int32_t ty = 0) {
  return Bits().u8(type).u16(bitmapId).raw(matrix(scale, scale, tx, ty)).bytes();
}

// DefineBitsLossless(2) of 32-bit pixels given as 0xAARRGGBB.
QByteArray lossless32(uint16_t id, int w, int h, std::initializer_list<uint32_t> argb, bool withAlpha) {
  QByteArray raw;
  for (uint32_t p : argb)
    for (int shift : {24, 16, 8, 0}) raw.append(static_cast<char>(p >> shift));
  return tag(withAlpha ? 36 : 20, Bits().u16(id).u8(5).u16(w).u16(h).raw(zlib(raw)).bytes());
}

QByteArray jpegOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

// A JPEG split the way DefineBits stores it: the tables (quantisation and Huffman
// segments between SOI and EOI) and the image (SOI, the other segments, the scan).
std::pair<QByteArray, QByteArray> splitJpeg(const QByteArray& jpeg) {
  QByteArray tables("\xFF\xD8", 2), image("\xFF\xD8", 2);
  int i = 2;
  while (i + 4 <= jpeg.size()) {
    const uint8_t m = static_cast<uint8_t>(jpeg[i + 1]);
    const int len = (static_cast<uint8_t>(jpeg[i + 2]) << 8) | static_cast<uint8_t>(jpeg[i + 3]);
    if (m == 0xDA) {
      image += jpeg.mid(i);
      break;
    }
    (m == 0xDB || m == 0xC4 ? tables : image) += jpeg.mid(i, 2 + len);
    i += 2 + len;
  }
  return {tables + QByteArray("\xFF\xD9", 2), image};
}

QImage halves(int w, int h, QColor left, QColor right) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, (x < w / 2 ? left : right).rgb());
  return img;
}

const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kBlack = qRgb(0, 0, 0),
           kWhite = qRgb(255, 255, 255), kGrey = qRgb(128, 128, 128);

struct Probe {
  int x, y;
  QRgb color;
};

void expectPixels(const QImage& img, std::initializer_list<Probe> probes, int tolerance = 3) {
  for (const Probe& p : probes)
    EXPECT_TRUE(near(img.pixel(p.x, p.y), p.color, tolerance))
        << "at " << p.x << "," << p.y << ": " << hex(img.pixel(p.x, p.y)) << " want " << hex(p.color);
}

}  // namespace

TEST(SwfBitmaps, LosslessFillsScaleRepeatOrExtendTheirEdges) {
  // A 2 x 2 bitmap (red green / blue black), each pixel 10 px on screen, filling a 40 x 40
  // px square: repeating fills tile it, clipped fills continue its edge pixels.
  const QByteArray bitmap = lossless32(7, 2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000}, false);
  const struct {
    const char* name;
    uint8_t type;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"repeating, unsmoothed",
       0x42,
       {{5, 5, kRed},
        {15, 5, kGreen},
        {5, 15, kBlue},
        {15, 15, kBlack},
        {25, 5, kRed},
        {35, 35, kBlack},
        {25, 35, kBlue}}},
      {"clipped, unsmoothed",
       0x43,
       {{5, 5, kRed}, {15, 15, kBlack}, {35, 5, kGreen}, {5, 35, kBlue}, {35, 35, kBlack}, {39, 0, kGreen}}},
      {"clipped, smoothed", 0x41, {{1, 1, kRed}, {38, 1, kGreen}, {1, 38, kBlue}, {38, 38, kBlack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img =
        draw(movie(background(255, 255, 255) + bitmap + filledSquare(1, 0, 0, 800, bitmapFill(c.type, 7, 200)) +
                       place(1, 1) + showFrame(),
                   800, 800),
             40, 40);
    expectPixels(img, c.probes, 8);
  }
}

TEST(SwfBitmaps, EveryLosslessFormat) {
  // Colour-mapped rows are padded to four bytes: a 3 x 2 image has 4-byte rows.
  QByteArray mapped;
  mapped += QByteArray(
      "\xFF\x00\x00"
      "\x00\x00\xFF",
      6);  // palette: red, blue
  mapped += QByteArray(
      "\x00\x01\x00\x07"
      "\x01\x01\x00\x07",
      8);
  QByteArray mappedAlpha;  // premultiplied: half-transparent red
  mappedAlpha += QByteArray(
      "\x80\x00\x00\x80"
      "\x00\x00\xFF\xFF",
      8);
  mappedAlpha += QByteArray(
      "\x00\x01\x00\x07"
      "\x01\x01\x00\x07",
      8);
  QByteArray pix15;  // 2 x 1, rows padded to 4 bytes: pure green and pure blue in 5 bits
  pix15 += QByteArray(
      "\x03\xE0"
      "\x00\x1F",
      4);
  const struct {
    const char* name;
    QByteArray tag;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"colour-mapped",
       tag(20, Bits().u16(7).u8(3).u16(3).u16(2).u8(1).raw(zlib(mapped)).bytes()),
       {{5, 5, kRed}, {15, 5, kBlue}, {25, 5, kRed}, {5, 15, kBlue}, {25, 15, kRed}}},
      {"colour-mapped with alpha",
       tag(36, Bits().u16(7).u8(3).u16(3).u16(2).u8(1).raw(zlib(mappedAlpha)).bytes()),
       {{5, 5, qRgb(255, 127, 127)}, {15, 5, kBlue}}},
      {"15-bit", tag(20, Bits().u16(7).u8(4).u16(2).u16(1).raw(zlib(pix15)).bytes()), {{5, 5, kGreen}, {15, 5, kBlue}}},
      {"32-bit premultiplied alpha",
       lossless32(7, 2, 1, {0x80800000, 0x00000000}, true),
       {{5, 5, qRgb(255, 127, 127)}, {15, 5, kWhite}}},
      {"24-bit ignores its pad byte",
       lossless32(7, 2, 1, {0x00FF0000, 0x000000FF}, false),
       {{5, 5, kRed}, {15, 5, kBlue}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + c.tag +
                                      filledSquare(1, 0, 0, 800, bitmapFill(0x43, 7, 200)) + place(1, 1) + showFrame(),
                                  800, 800),
                            40, 40);
    expectPixels(img, c.probes, 4);
  }
}

TEST(SwfBitmaps, JpegVariants) {
  const QByteArray jpeg = jpegOf(halves(16, 16, Qt::red, Qt::blue));
  const auto [tables, image] = splitJpeg(jpeg);
  const QByteArray stray("\xFF\xD9\xFF\xD8", 4);
  QByteArray alpha;  // left half transparent, right half opaque
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) alpha.append(x < 8 ? char(0) : char(255));
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    halves(16, 16, Qt::green, Qt::black).save(&b, "PNG");
  }
  const struct {
    const char* name;
    QByteArray tags;
    QRgb left, right;
  } cases[] = {
      {"JPEG2", tag(21, Bits().u16(7).raw(jpeg).bytes()), kRed, kBlue},
      {"JPEG2 after the stray marker pair", tag(21, Bits().u16(7).raw(stray + jpeg).bytes()), kRed, kBlue},
      {"DefineBits with JPEGTables", tag(8, stray + tables) + tag(6, Bits().u16(7).raw(image).bytes()), kRed, kBlue},
      {"JPEG2 holding tables and image apart", tag(21, Bits().u16(7).raw(tables + image).bytes()), kRed, kBlue},
      {"JPEG3 with an alpha plane", tag(35, Bits().u16(7).u32(jpeg.size()).raw(jpeg).raw(zlib(alpha)).bytes()), kWhite,
       kBlue},
      {"JPEG4", tag(90, Bits().u16(7).u32(jpeg.size()).u16(0).raw(jpeg).bytes()), kRed, kBlue},
      {"PNG in JPEG2", tag(21, Bits().u16(7).raw(png).bytes()), kGreen, kBlack},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 16 x 16 px bitmap at 1:1 (matrix scale 20) in a 16 x 16 px square.
    const QImage img = draw(movie(background(255, 255, 255) + c.tags +
                                      filledSquare(1, 0, 0, 320, bitmapFill(0x41, 7, 20)) + place(1, 1) + showFrame(),
                                  320, 320),
                            16, 16);
    expectPixels(img, {{3, 8, c.left}, {12, 8, c.right}}, 40);
  }
}

TEST(SwfBitmaps, BrokenOrMissingBitmapsDrawNothing) {
  QByteArray garbage("\xFF\xD8\xFF\xE0 this is not a jpeg at all", 30);
  QByteArray shortPixels = zlib(QByteArray(8, '\x7F'));  // 2 pixels where 4 are declared
  const struct {
    const char* name;
    QByteArray tags;
  } cases[] = {
      {"absurd size", tag(20, Bits().u16(7).u8(5).u16(60000).u16(60000).raw(zlib(QByteArray(64, 0))).bytes())},
      {"beyond the side limit", tag(20, Bits().u16(7).u8(5).u16(9000).u16(1).raw(zlib(QByteArray(36000, 0))).bytes())},
      {"data that does not decode", tag(21, Bits().u16(7).raw(garbage).bytes())},
      {"too few pixels", tag(20, Bits().u16(7).u8(5).u16(2).u16(2).raw(shortPixels).bytes())},
      {"unknown lossless format", tag(20, Bits().u16(7).u8(9).u16(2).u16(2).raw(zlib(QByteArray(16, 0))).bytes())},
      {"no bitmap with that id", {}},
      {"a shape with that id", squareShape(7, 0, 0, 20, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 0) + c.tags +
                                      filledSquare(1, 0, 0, 400, bitmapFill(0x40, 7, 20)) + place(1, 1) + showFrame(),
                                  400, 400),
                            20, 20);
    for (int y = 0; y < 20; y += 3)
      for (int x = 0; x < 20; x += 3) ASSERT_TRUE(near(img.pixel(x, y), qRgb(255, 255, 0))) << x << "," << y;
  }
}

TEST(SwfBitmaps, ColourTransformsApplyToBitmaps) {
  // The bitmap fill drawn half transparent, and drawn with its red turned to blue.
  const QByteArray bitmap = lossless32(7, 1, 1, {0xFFFF0000}, false);
  const QByteArray shape = filledSquare(1, 0, 0, 400, bitmapFill(0x40, 7, 400));
  auto placed = [&](int mr, int mb, int ab, int ma) {
    Bits p;
    p.u8(0x0E).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
    p.align()
        .ub(1, 1)
        .ub(1, 1)
        .ub(10, 4)
        .sb(mr, 10)
        .sb(256, 10)
        .sb(256, 10)
        .sb(ma, 10)
        .sb(0, 10)
        .sb(0, 10)
        .sb(ab, 10)
        .sb(0, 10);
    (void)mb;
    return tag(26, p.bytes());
  };
  const QImage half = draw(
      movie(background(255, 255, 255) + bitmap + shape + placed(256, 256, 0, 128) + showFrame(), 400, 400), 20, 20);
  expectPixels(half, {{10, 10, qRgb(255, 127, 127)}}, 4);
  const QImage blue = draw(
      movie(background(255, 255, 255) + bitmap + shape + placed(0, 256, 255, 256) + showFrame(), 400, 400), 20, 20);
  expectPixels(blue, {{10, 10, qRgb(0, 0, 255)}}, 4);
}

// ---------------------------------------------------------------- morph shapes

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

// ---------------------------------------------------------------- text

namespace {

// A square glyph filling the em box above the baseline: (0, -em) to (em, 0), its inside
// on fill style 0 as font glyphs have it.
QByteArray squareGlyph(int em) {
  Bits g;
  g.ub(1, 4).ub(0, 4);
  g.ub(0, 1).ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(1, 1);  // fill0, move
  g.ub(20, 5).sb(0, 20).sb(0, 20).ub(1, 1);
  // counter-clockwise on screen so that the inside is on the left (fill0)
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(-em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(-em, 16);
  g.ub(0, 6);
  return g.bytes();
}

QByteArray defineFont(uint16_t id) {
  const QByteArray glyph = squareGlyph(1024);
  return tag(10, Bits().u16(id).u16(2).raw(glyph).bytes());
}

// DefineFont2/3 with one glyph for "A" and layout (ascent 1024 units, advance 1.5 em).
QByteArray defineFont23(uint16_t id, int code, bool font3) {
  const int em = font3 ? 1024 * 20 : 1024;
  const QByteArray glyph = squareGlyph(em);
  Bits f;
  f.u16(id).u8(0x80 | 0x04).u8(0).u8(4).raw("Sq").raw("ua").u16(1);
  f.u16(4).u16(static_cast<uint16_t>(4 + glyph.size())).raw(glyph).u16(code);
  f.u16(static_cast<uint16_t>(em)).u16(0).u16(0).u16(static_cast<uint16_t>(em * 3 / 2));
  f.rect(1, 0, 0, 0, 0).u16(0);
  return tag(font3 ? 75 : 48, f.bytes());
}

// DefineText(2): glyph 0 twice at (x, y) twips, height `height`, advance `advance`.
QByteArray defineText(int version, uint16_t id, uint16_t font, int x, int y, int height, int advance, QRgb color) {
  Bits t;
  t.u16(id).rect(20, 0, 2000, 0, 2000).raw(matrix(1, 1, 0, 0)).u8(1).u8(16);
  t.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(font).rgb(qRed(color), qGreen(color), qBlue(color));
  if (version == 2) t.u8(255);
  t.u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).u16(static_cast<uint16_t>(height)).u8(2);
  t.ub(0, 1).sb(advance, 16).ub(0, 1).sb(advance, 16);
  t.u8(0);
  return tag(version == 2 ? 33 : 11, t.bytes());
}

}  // namespace

TEST(SwfText, GlyphTextFromEachFontKind) {
  // Two 10 px squares (text height 200 twips) on the baseline at y = 15 px, from x = 5 px,
  // the second 15 px further on.
  const struct {
    const char* name;
    QByteArray tags;
  } cases[] = {
      {"DefineFont + DefineText", defineFont(3) + defineText(1, 4, 3, 100, 300, 200, 300, kGreen)},
      {"DefineFont2 + DefineText2", defineFont23(3, 'A', false) + defineText(2, 4, 3, 100, 300, 200, 300, kGreen)},
      {"DefineFont3 (20 times finer) + DefineText",
       defineFont23(3, 'A', true) + defineText(1, 4, 3, 100, 300, 200, 300, kGreen)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + c.tags + place(1, 4) + showFrame(), 800, 400), 40, 20);
    expectPixels(img, {{6, 6, kGreen},
                       {14, 14, kGreen},
                       {10, 4, kWhite},
                       {10, 16, kWhite},
                       {17, 10, kWhite},
                       {21, 6, kGreen},
                       {29, 14, kGreen},
                       {31, 10, kWhite}});
  }
}

TEST(SwfText, EditTextInEmbeddedAndDeviceFonts) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  auto editText = [](uint16_t font, bool outlines, uint8_t align, const char* text) {
    Bits t;
    t.u16(6).rect(20, 0, 1200, 0, 600);
    t.u8(0x80 | 0x04 | 0x01 | 0x08).u8(0x20 | (outlines ? 0x01 : 0));
    t.u16(font).u16(200).rgba(0, 0, 255, 255);
    t.u8(align).u16(0).u16(0).u16(0).u16(0);
    t.raw(QByteArray("v", 2)).raw(QByteArray(text, qsizetype(strlen(text) + 1)));
    return tag(37, t.bytes());
  };
  {
    SCOPED_TRACE("embedded, centred");
    // "AA": two 10 px squares advancing 15 px each (30 px in all) centred in 60 - 4 px
    // after a 2 px gutter: from 15 to 45 px; their tops at the gutter (2 px).
    const QImage img = draw(movie(background(255, 255, 255) + defineFont23(3, 'A', false) + editText(3, true, 2, "AA") +
                                      place(1, 6) + showFrame(),
                                  1200, 600),
                            60, 30);
    expectPixels(img, {{16, 3, kBlue},
                       {24, 11, kBlue},
                       {27, 7, kWhite},
                       {31, 3, kBlue},
                       {39, 11, kBlue},
                       {14, 7, kWhite},
                       {41, 7, kWhite},
                       {30, 13, kWhite}});
  }
  {
    SCOPED_TRACE("device font");
    const QImage img =
        draw(movie(background(255, 255, 255) + editText(0, false, 0, "Hello") + place(1, 6) + showFrame(), 1200, 600),
             60, 30);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        const QRgb c = img.pixel(x, y);
        const bool ink = qBlue(c) > 200 && qRed(c) < 160;
        (ink && x >= 1 && x < 45 && y >= 1 && y < 16 ? inside : outside) += ink ? 1 : 0;
      }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
  }
}

// ---------------------------------------------------------------- gradients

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
      {"no stops draw nothing", gradientSquare(0x10, 0, {}), {{20, 20, kGreen}}},
      {"one stop is a solid colour", gradientSquare(0x12, 0, {{200, kRed}}), {{1, 1, kRed}, {20, 20, kRed}}},
      // The focal point 3/4 of the way to the right edge (at 23.75 px): the ratio grows
      // along each ray from it to the 5 px circle.
      {"focal",
       gradientSquare(0x13, 0, rb, 192),
       {{22, 20, qRgb(219, 0, 36)}, {20, 20, qRgb(160, 0, 95)}, {17, 20, qRgb(73, 0, 182)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(0, 255, 0) + c.shape + place(1, 1) + showFrame(), 800, 800), 40, 40);
    expectPixels(img, c.probes, 14);
  }
}

// ---------------------------------------------------------------- containers

TEST(SwfReader, LzmaCompressedReadsLikePlain) {
  const QByteArray plain = movie(background(1, 2, 3) + squareShape(1, 0, 0, 500, 9, 9, 9) + place(1, 1) + showFrame());
  const QByteArray body = plain.mid(8);
  // Raw LZMA1 with its 5 property bytes, as "ZWS" files carry it.
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  uint8_t props[5];
  ASSERT_EQ(lzma_properties_encode(&filters[0], props), LZMA_OK);
  lzma_stream zs = LZMA_STREAM_INIT;
  ASSERT_EQ(lzma_raw_encoder(&zs, filters), LZMA_OK);
  QByteArray packed(body.size() + 1024, 0);
  zs.next_in = reinterpret_cast<const uint8_t*>(body.data());
  zs.avail_in = static_cast<size_t>(body.size());
  zs.next_out = reinterpret_cast<uint8_t*>(packed.data());
  zs.avail_out = static_cast<size_t>(packed.size());
  lzma_ret rc;
  do rc = lzma_code(&zs, LZMA_FINISH);
  while (rc == LZMA_OK);
  ASSERT_EQ(rc, LZMA_STREAM_END);
  packed.resize(static_cast<qsizetype>(packed.size() - zs.avail_out));
  lzma_end(&zs);
  QByteArray zws = "ZWS" + plain.mid(3, 5);
  zws += Bits().u32(static_cast<uint32_t>(packed.size())).bytes();
  zws += QByteArray(reinterpret_cast<const char*>(props), 5) + packed;

  swf::Movie a, b;
  QString error;
  ASSERT_TRUE(swf::readMovie(zws, a, &error)) << error.toStdString();
  ASSERT_TRUE(swf::readMovie(plain, b));
  EXPECT_TRUE(a.compressed);
  EXPECT_EQ(a.background, b.background);
  ASSERT_EQ(a.shapes.size(), 1u);
  EXPECT_EQ(a.shapes[0].groups[0].edges.size(), b.shapes[0].groups[0].edges.size());

  // Cut short, a wrong property byte or a huge declared size: refused, never a crash.
  QByteArray cut = zws.left(zws.size() / 2), badProps = zws, huge = zws;
  badProps[12] = char(0xFF);
  huge[4] = huge[5] = huge[6] = huge[7] = char(0xFF);
  for (const QByteArray& bad : {cut, badProps, huge}) {
    swf::Movie m;
    EXPECT_FALSE(swf::readMovie(bad, m));
  }
}

TEST(SwfReader, FirstBackgroundColourCounts) {
  swf::Movie m;
  ASSERT_TRUE(swf::readMovie(movie(background(1, 2, 3) + showFrame() + background(4, 5, 6) + showFrame()), m));
  EXPECT_EQ(m.background, (swf::Rgba{1, 2, 3, 255}));
}

TEST(SwfText, StaticTextInADeviceFontDrawsInTheSystemFont) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  // DefineFont with one glyph without outline, "H" by DefineFontInfo: Flash draws it in the system's sans-serif.
  // Twice, 20 px high, black, from x = 5 px on the baseline at y = 25 px of a 40 x 40 px movie.
  const QByteArray font = tag(10, Bits().u16(3).u16(2).u8(0).u8(0).bytes());
  const QByteArray info = tag(13, Bits().u16(3).u8(5).raw("_sans").u8(0).u8('H').bytes());
  const QByteArray text = defineText(1, 4, 3, 100, 500, 400, 300, qRgb(0, 0, 0));
  const QImage img =
      draw(movie(background(255, 255, 255) + font + info + text + place(1, 4) + showFrame(), 800, 800), 40, 40);
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inText = x >= 4 && x < 36 && y >= 8 && y <= 26;
      if (qGray(img.pixel(x, y)) < 128) ++(inText ? dark : darkOutside);
    }
  EXPECT_GE(dark, 20) << "two H's of 20 px";
  EXPECT_EQ(darkOutside, 0);
}

TEST(SwfText, AnHtmlFieldTakesItsAlignmentColourAndSizeFromItsTags) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  // A 60 x 30 px field in a device font, black and left-aligned in its record, 12 px by default; its HTML asks for
  // red, right-aligned, 20 px.
  const char* html = "<p align=\"right\"><font face=\"Arial\" size=\"20\" color=\"#FF0000\">Hi</font></p>";
  Bits t;
  t.u16(6).rect(20, 0, 1200, 0, 600);
  t.u8(0x80 | 0x04).u8(0x20 | 0x02);
  t.rgba(0, 0, 0, 255);
  t.u8(0).u16(0).u16(0).u16(0).u16(0);
  t.raw(QByteArray("v", 2)).raw(QByteArray(html, qsizetype(strlen(html) + 1)));
  const QImage img =
      draw(movie(background(255, 255, 255) + tag(37, t.bytes()) + place(1, 6) + showFrame(), 1200, 600), 60, 30);
  int left = 0, right = 0, top = 30, bottom = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 150 && qGreen(c) < 100) {
        ++(x < 30 ? left : right);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  EXPECT_GT(right, 10) << "red text on the right";
  EXPECT_EQ(left, 0);
  EXPECT_GE(bottom - top, 11) << "taller than the 12 px the field gives";
}
