// Hand-made SWF bytes for the tests: a bit writer and a few helpers that lay out tags
// exactly as the file format describes them, field by field.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QColor>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace swftest {

class Bits {
 public:
  Bits& ub(uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acc_ = static_cast<uint8_t>((acc_ << 1) | ((v >> i) & 1));
      if (++used_ == 8) flush();
    }
    return *this;
  }
  Bits& sb(int32_t v, int n) { return ub(static_cast<uint32_t>(v), n); }
  Bits& align() {
    while (used_ != 0) ub(0, 1);
    return *this;
  }
  Bits& u8(uint8_t v) {
    align();
    out_.append(static_cast<char>(v));
    return *this;
  }
  Bits& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bits& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bits& raw(const QByteArray& b) {
    align();
    out_.append(b);
    return *this;
  }
  Bits& rgb(uint8_t r, uint8_t g, uint8_t b) { return u8(r).u8(g).u8(b); }
  Bits& rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return u8(r).u8(g).u8(b).u8(a); }
  // RECT with a given field width.
  Bits& rect(int n, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
    align();
    ub(n, 5).sb(xmin, n).sb(xmax, n).sb(ymin, n).sb(ymax, n);
    return align();
  }
  QByteArray bytes() {
    align();
    return out_;
  }

 private:
  void flush() {
    out_.append(static_cast<char>(acc_));
    acc_ = 0;
    used_ = 0;
  }
  QByteArray out_;
  uint8_t acc_ = 0;
  int used_ = 0;
};

inline QByteArray tag(int code, const QByteArray& body, bool forceLong = false) {
  Bits b;
  if (body.size() < 0x3F && !forceLong)
    b.u16(static_cast<uint16_t>(code << 6 | body.size()));
  else
    b.u16(static_cast<uint16_t>(code << 6 | 0x3F)).u32(static_cast<uint32_t>(body.size()));
  return b.raw(body).bytes();
}

// Bytes compressed as a zlib stream, the way compressed files and lossless bitmaps hold their data.
inline QByteArray zlib(const QByteArray& raw) {
  uLongf n = compressBound(raw.size());
  QByteArray z(static_cast<qsizetype>(n), 0);
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
  z.resize(static_cast<qsizetype>(n));
  return z;
}

// A whole file: header (frame size in twips, rate as 8.8, frame count) and tags.
inline QByteArray movie(const QByteArray& tags, int32_t widthTw = 2000, int32_t heightTw = 2000,
                        uint16_t rate88 = 12 << 8, uint16_t frames = 1, bool compressed = false) {
  Bits body;
  body.rect(15, 0, widthTw, 0, heightTw).u16(rate88).u16(frames).raw(tags);
  const QByteArray b = body.bytes();
  QByteArray out(compressed ? "CWS" : "FWS");
  out.append(char(6));
  const uint32_t len = static_cast<uint32_t>(b.size() + 8);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>(len >> (8 * i)));
  return out + (compressed ? zlib(b) : b);
}

// DefineShape3 of a solid square from (x, y) with side `size` (twips), drawn clockwise
// on screen so its inside is on fill1.
inline QByteArray squareShape(uint16_t id, int32_t x, int32_t y, int32_t size, uint8_t r, uint8_t g, uint8_t b,
                              uint8_t a = 255) {
  Bits s;
  s.u16(id).rect(16, x, x + size, y, y + size);
  s.u8(1).u8(0x00).rgba(r, g, b, a);  // one solid fill
  s.u8(0);                            // no lines
  s.ub(1, 4).ub(0, 4);                // 1 fill bit, 0 line bits
  // style change: move to (x, y), fill1 = 1
  s.ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(1, 1);
  s.ub(16, 5).sb(x, 16).sb(y, 16);
  s.ub(1, 1);
  auto hline = [&](int32_t dx) { s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(dx, 16); };
  auto vline = [&](int32_t dy) { s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(dy, 16); };
  hline(size);
  vline(size);
  hline(-size);
  vline(-size);
  s.ub(0, 6);  // end
  return tag(32, s.bytes());
}

// PlaceObject2 placing `id` at `depth` translated by (tx, ty) twips.
inline QByteArray place(uint16_t depth, uint16_t id, int32_t tx = 0, int32_t ty = 0) {
  Bits p;
  p.u8(0x06).u16(depth).u16(id);
  p.ub(0, 1).ub(0, 1).ub(20, 5).sb(tx, 20).sb(ty, 20);
  return tag(26, p.bytes());
}

// PlaceObject2 moving what is at `depth` to (tx, ty).
inline QByteArray moveTo(uint16_t depth, int32_t tx, int32_t ty) {
  Bits p;
  p.u8(0x05).u16(depth);
  p.ub(0, 1).ub(0, 1).ub(20, 5).sb(tx, 20).sb(ty, 20);
  return tag(26, p.bytes());
}

// PlaceObject3 placing `id` at `depth` (with `id` 0, changing what is there), with the MATRIX and CXFORMWITHALPHA
// bytes given (none when empty), cached as a bitmap or not, and with an opaque background when `background` has one.
inline QByteArray placeObject3(uint16_t depth, uint16_t id, const QByteArray& matrix, std::optional<QRgb> background,
                               bool cacheAsBitmap = false, const QByteArray& cxform = {}) {
  Bits p;
  p.u8(static_cast<uint8_t>((cxform.isEmpty() ? 0 : 0x08) | (matrix.isEmpty() ? 0 : 0x04) | (id ? 0x02 : 0x01)));
  p.u8(static_cast<uint8_t>((background ? 0x40 : 0) | (cacheAsBitmap ? 0x04 : 0)));
  p.u16(depth);
  if (id) p.u16(id);
  p.raw(matrix).raw(cxform);
  if (cacheAsBitmap) p.u8(1);
  if (background) p.rgba(qRed(*background), qGreen(*background), qBlue(*background), qAlpha(*background));
  return tag(70, p.bytes());
}

inline QByteArray showFrame() { return tag(1, {}); }
inline QByteArray end() { return tag(0, {}); }
inline QByteArray background(uint8_t r, uint8_t g, uint8_t b) { return tag(9, Bits().rgb(r, g, b).bytes()); }
inline QByteArray removeDepth(uint16_t depth) { return tag(28, Bits().u16(depth).bytes()); }

inline QByteArray sprite(uint16_t id, uint16_t frames, const QByteArray& tags) {
  return tag(39, Bits().u16(id).u16(frames).raw(tags).bytes());
}

}  // namespace swftest
