// What the tests of the drawing features share: a hand-made movie drawn to an image, square shapes and
// matrices to build one, and colours probed at given pixels.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>

#include "bytes.h"
#include "painting.h"
#include "swf.h"

namespace swftest {

// Draws frame 0 (after `ratioFrames` advances) at one pixel per 20 twips.
// With SWF_FIXTURE_DIR set, every fixture drawn is also written there (to look at with swf2png).
inline QImage draw(const QByteArray& bytes, int w, int h, int advances = 0) {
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
inline void squareRecords(Bits& s, int32_t x, int32_t y, int32_t size, int fill = 1, int line = 0,
                          bool curvedTop = false) {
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
inline QByteArray filledSquare(uint16_t id, int32_t x, int32_t y, int32_t size, const QByteArray& fillStyle,
                               int version = 3) {
  Bits s;
  s.u16(id).rect(20, x, x + size, y, y + size);
  if (version == 4) s.rect(20, x, x + size, y, y + size).u8(0);
  s.u8(1).raw(fillStyle).u8(0);
  squareRecords(s, x, y, size);
  return tag(version == 4 ? 83 : 32, s.bytes());
}

inline QByteArray matrix(double sx, double sy, int32_t tx, int32_t ty) {
  Bits m;
  m.ub(1, 1).ub(31, 5).sb(int32_t(sx * 65536), 31).sb(int32_t(sy * 65536), 31);
  m.ub(0, 1).ub(24, 5).sb(tx, 24).sb(ty, 24);
  return m.bytes();
}

// A MATRIX of every field: x' = a x + c y + tx, y' = b x + d y + ty (a, d the scale, b, c the rotate/skew terms).
inline QByteArray matrix(double a, double b, double c, double d, int32_t tx, int32_t ty) {
  Bits m;
  m.ub(1, 1).ub(31, 5).sb(int32_t(a * 65536), 31).sb(int32_t(d * 65536), 31);
  m.ub(1, 1).ub(31, 5).sb(int32_t(b * 65536), 31).sb(int32_t(c * 65536), 31);
  m.ub(24, 5).sb(tx, 24).sb(ty, 24);
  return m.bytes();
}

// A bitmap fill of the given type (0x40..0x43) of bitmap `bitmapId` under the MATRIX bytes given.
inline QByteArray bitmapFill(uint8_t type, uint16_t bitmapId, const QByteArray& matrixBytes) {
  return Bits().u8(type).u16(bitmapId).raw(matrixBytes).bytes();
}

// A bitmap fill of the given type (0x40..0x43) of bitmap `bitmapId`, scaled and moved.
inline QByteArray bitmapFill(uint8_t type, uint16_t bitmapId, double scale, int32_t tx = 0, int32_t ty = 0) {
  return Bits().u8(type).u16(bitmapId).raw(matrix(scale, scale, tx, ty)).bytes();
}

// DefineBitsLossless(2) of 32-bit pixels given as 0xAARRGGBB.
inline QByteArray lossless32(uint16_t id, int w, int h, std::initializer_list<uint32_t> argb, bool withAlpha) {
  QByteArray raw;
  for (uint32_t p : argb)
    for (int shift : {24, 16, 8, 0}) raw.append(static_cast<char>(p >> shift));
  return tag(withAlpha ? 36 : 20, Bits().u16(id).u8(5).u16(w).u16(h).raw(zlib(raw)).bytes());
}

inline const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255), kBlack = qRgb(0, 0, 0),
                  kWhite = qRgb(255, 255, 255), kGrey = qRgb(128, 128, 128);

struct Probe {
  int x, y;
  QRgb color;
};

inline void expectPixels(const QImage& img, std::initializer_list<Probe> probes, int tolerance = 3) {
  for (const Probe& p : probes)
    EXPECT_TRUE(near(img.pixel(p.x, p.y), p.color, tolerance))
        << "at " << p.x << "," << p.y << ": " << hex(img.pixel(p.x, p.y)) << " want " << hex(p.color);
}

}  // namespace swftest
