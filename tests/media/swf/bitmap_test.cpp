// Bitmaps and bitmap fills drawn to pixels: every lossless format, the JPEG variants, broken or missing
// bitmaps and colour transforms over them.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "drawing.h"

using namespace swftest;

namespace {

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

TEST(SwfBitmaps, ColourTransformAddsLeaveTransparentPixelsTransparent) {
  // A 2 x 1 bitmap, its left pixel opaque red, its right pixel fully transparent, each 10 px
  // wide, under a transform adding 255 to blue and alpha: the red pixel turns magenta, the
  // transparent one stays transparent instead of turning opaque blue.
  const QByteArray bitmap = lossless32(7, 2, 1, {0xFFFF0000, 0x00000000}, true);
  Bits p;
  p.u8(0x0E).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
  p.align().ub(1, 1).ub(0, 1).ub(10, 4).sb(0, 10).sb(0, 10).sb(255, 10).sb(255, 10);
  const QImage img = draw(movie(background(0, 255, 0) + bitmap + filledSquare(1, 0, 0, 400, bitmapFill(0x43, 7, 200)) +
                                    tag(26, p.bytes()) + showFrame(),
                                400, 400),
                          20, 20);
  expectPixels(img, {{5, 5, qRgb(255, 0, 255)}, {15, 5, kGreen}}, 2);
}

TEST(SwfBitmaps, Jpeg3ColoursCarryTheirAlphaAlready) {
  // Flash writes a JPEG3's colours already multiplied by its alpha plane: a stored (128, 0, 0) at
  // alpha 128 is full red at half strength, (255, 127, 127) over white, not a darker red.
  const QByteArray jpeg = jpegOf(halves(16, 16, QColor(128, 0, 0), QColor(128, 0, 0)));
  const QByteArray alpha(16 * 16, char(128));
  const QImage img = draw(
      movie(background(255, 255, 255) + tag(35, Bits().u16(7).u32(jpeg.size()).raw(jpeg).raw(zlib(alpha)).bytes()) +
                filledSquare(1, 0, 0, 320, bitmapFill(0x41, 7, 20)) + place(1, 1) + showFrame(),
            320, 320),
      16, 16);
  expectPixels(img, {{8, 8, qRgb(255, 127, 127)}}, 6);
}

namespace {

// The pixels of a `w` x 2 lossless bitmap of every format and both tags, each row padded as its format asks, the
// padding filled with a colour no pixel has (magenta): a row read at the wrong width shows it, or the next row's
// pixels out of place. Pixel (x, y) is red, green or blue by (x + 2y) mod 3.
QByteArray paddedLossless(int tagCode, int format, int w) {
  const bool alpha = tagCode == 36;
  QByteArray raw;
  if (format == 3) {
    for (QRgb c : {kRed, kGreen, kBlue, qRgb(255, 0, 255)}) {
      raw.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
      if (alpha) raw.append(char(255));
    }
  }
  const int pixelBytes = format == 3 ? 1 : format == 4 ? 2 : 4;
  const int rowBytes = (w * pixelBytes + 3) / 4 * 4;
  for (int y = 0; y < 2; ++y) {
    const int start = int(raw.size());
    for (int x = 0; x < w; ++x) {
      const int i = (x + 2 * y) % 3;
      if (format == 3) raw.append(char(i));
      if (format == 4) raw.append(QByteArray(i == 0 ? "\x7C\x00" : i == 1 ? "\x03\xE0" : "\x00\x1F", 2));
      if (format == 5)
        raw.append(QByteArray(i == 0 ? "\xFF\xFF\x00\x00" : i == 1 ? "\xFF\x00\xFF\x00" : "\xFF\x00\x00\xFF", 4));
    }
    while (raw.size() - start < rowBytes) raw.append(format == 3 ? QByteArray(1, '\x03') : QByteArray("\x7C\x1F", 2));
  }
  Bits b;
  b.u16(7).u8(uint8_t(format)).u16(uint16_t(w)).u16(2);
  if (format == 3) b.u8(3);  // four colours
  return tag(tagCode, b.raw(zlib(raw)).bytes());
}

}  // namespace

TEST(SwfBitmaps, LosslessRowsArePaddedToFourBytesAtEveryWidth) {
  const struct {
    const char* name;
    int tag, format;
  } kinds[] = {
      {"colour-mapped", 20, 3},
      {"colour-mapped with alpha", 36, 3},
      {"15-bit: two bytes a pixel", 20, 4},
      {"24-bit: four bytes a pixel, never padded", 20, 5},
      {"32-bit with alpha", 36, 5},
  };
  const QRgb colours[] = {kRed, kGreen, kBlue};
  for (const auto& k : kinds) {
    for (int w = 1; w <= 5; ++w) {
      SCOPED_TRACE(std::string(k.name) + ", " + std::to_string(w) + " pixels wide");
      // Each bitmap pixel 10 x 10 px, probed at its centre; the square filled covers both rows.
      const QImage img = draw(
          movie(background(255, 255, 255) + paddedLossless(k.tag, k.format, w) +
                    filledSquare(1, 0, 0, 200 * std::max(w, 2), bitmapFill(0x43, 7, 200)) + place(1, 1) + showFrame(),
                200 * w, 400),
          10 * w, 20);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x)
          EXPECT_EQ(img.pixel(10 * x + 5, 10 * y + 5), colours[(x + 2 * y) % 3]) << "pixel " << x << "," << y;
    }
  }
}
