// Hostile movies, built as the file format allows, each of a size given: what a damaged or crafted file can hold
// to make a player spend unbounded time or memory. The tests build small ones; swf_hostile_movies writes the
// full-size ones for measuring.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <functional>
#include <string>
#include <vector>

#include "actions.h"
#include "bytes.h"

namespace swftest::hostile {

constexpr int32_t kWidth = 12800, kHeight = 9600;  // 640 x 480 px

inline uint32_t fixed(double v) { return static_cast<uint32_t>(static_cast<int32_t>(v * 65536)); }

// The records of a shape of one fill bit and no line bits: the outline through `points`, closed, fill style 1 on
// its right.
inline QByteArray outlineRecords(const std::vector<std::pair<int32_t, int32_t>>& points) {
  Bits s;
  s.ub(1, 4).ub(0, 4);
  s.ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(1, 1);  // fill1 = 1, move
  s.ub(16, 5).sb(points[0].first, 16).sb(points[0].second, 16);
  s.ub(1, 1);
  for (size_t i = 1; i <= points.size(); ++i) {
    const auto& a = points[i - 1];
    const auto& b = points[i % points.size()];
    s.ub(1, 1).ub(1, 1).ub(15, 4).ub(1, 1).sb(b.first - a.first, 17).sb(b.second - a.second, 17);
  }
  s.ub(0, 6);
  return s.bytes();
}

// DefineShape3 with one solid fill whose outline is `points`, closed.
inline QByteArray polygonShape(uint16_t id, const std::vector<std::pair<int32_t, int32_t>>& points) {
  Bits s;
  s.u16(id).rect(16, 0, kWidth, 0, kHeight);
  s.u8(1).u8(0x00).rgba(200, 40, 40, 255).u8(0);
  return tag(32, s.bytes() + outlineRecords(points));
}

inline QByteArray frame(const QByteArray& tags, bool compressed = false) {
  return movie(background(255, 255, 255) + tags + showFrame() + end(), kWidth, kHeight, 12 << 8, 1, compressed);
}

// `edges` points from x = 0 to `width`, up and down between `top` and `bottom`: a zig-zag of as many edges once
// closed.
inline std::vector<std::pair<int32_t, int32_t>> zigzagPoints(int edges, int32_t width, int32_t top, int32_t bottom) {
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int i = 0; i < edges; ++i)
    points.push_back({static_cast<int32_t>(int64_t(i) * width / edges), i % 2 ? bottom : top});
  return points;
}

// One shape whose outline runs up and down `edges` times across the frame, from its top to `bottom` (all of its
// height unless given).
inline QByteArray zigzag(int edges, int32_t bottom = kHeight - 20) {
  return frame(polygonShape(1, zigzagPoints(edges, kWidth, 20, bottom)) + place(1, 1));
}

// A font whose one glyph, "A", is a zig-zag of `glyphEdges` edges filling its em square, and `fields` edit texts
// (one unless given) drawing `copies` A's in it, 20 px high, one after the other from the frame's left, each field
// 20 px under the one before.
inline QByteArray editTextOfGlyph(int glyphEdges, int copies, int fields = 1) {
  constexpr int32_t em = 1024 * 20;
  const QByteArray glyph = outlineRecords(zigzagPoints(glyphEdges, em, -em, 0));
  Bits f;
  f.u16(1).u8(0x08 | 0x04).u8(0).u8(1).raw("Z").u16(1);  // wide offsets and codes, one glyph
  f.u32(8).u32(static_cast<uint32_t>(8 + glyph.size())).raw(glyph).u16('A');
  QByteArray tags = tag(75, f.bytes());
  for (int i = 0; i < fields; ++i) {
    const auto id = uint16_t(i + 2);
    Bits t;
    t.u16(id).rect(16, 0, kWidth, 0, kHeight).u8(0x80 | 0x04 | 0x01).u8(0x01);  // text, colour, font; outlines
    t.u16(1).u16(400).rgba(40, 160, 40, 255);
    t.raw(QByteArray("", 1)).raw(QByteArray(copies, 'A') + QByteArray("", 1));
    tags += tag(37, t.bytes()) + place(uint16_t(i + 1), id, 0, (i * 400) % kHeight);
  }
  return frame(tags, fields > 1);
}

// `count` edit texts of `chars` W's each on one line, in the system's font (no font given), each placed one under
// the other: most of each line runs past the frame, but every character is laid out.
inline QByteArray deviceEditTexts(int count, int chars) {
  QByteArray tags;
  for (int i = 0; i < count; ++i) {
    const auto id = uint16_t(i + 1);
    Bits t;
    t.u16(id).rect(16, 0, kWidth, 0, 400).u8(0x80 | 0x04).u8(0x00);  // text, colour; no font, no outlines
    t.rgba(40, 40, 160, 255);
    t.raw(QByteArray("", 1)).raw(QByteArray(chars, 'W') + QByteArray("", 1));
    tags += tag(37, t.bytes()) + place(id, id, 0, (i * 400) % kHeight);
  }
  return frame(tags, true);
}

// `count` morph shapes of `edges` edges each, a zig-zag over the top half of `height` (the frame's unless given)
// growing to all of it, each placed half way; compressed, as a file of many would not be read otherwise.
inline QByteArray morphs(int count, int edges, int32_t height = kHeight) {
  Bits styles;
  styles.u8(1).u8(0x00).rgba(200, 40, 40, 255).rgba(40, 40, 200, 255).u8(0);
  const QByteArray start = styles.bytes() + outlineRecords(zigzagPoints(edges, kWidth, 20, height / 2));
  const QByteArray finish = outlineRecords(zigzagPoints(edges, kWidth, 20, height - 20));
  QByteArray tags;
  for (int i = 0; i < count; ++i) {
    const auto id = uint16_t(i + 1);
    Bits m;
    m.u16(id).rect(16, 0, kWidth, 0, kHeight).rect(16, 0, kWidth, 0, kHeight);
    m.u32(static_cast<uint32_t>(start.size())).raw(start).raw(finish);
    tags += tag(46, m.bytes()) + tag(26, Bits().u8(0x12).u16(id).u16(id).u16(32768).bytes());
  }
  return frame(tags, true);
}

// One shape of `spokes` thin triangles side by side from the top edge to the middle, every other one drawn from
// the middle: a fill whose edges all start or end at one point.
inline QByteArray spokes(int spokes) {
  Bits s;
  s.u16(1).rect(16, 0, kWidth, 0, kHeight);
  s.u8(1).u8(0x00).rgba(40, 40, 200, 255).u8(0);
  s.ub(1, 4).ub(0, 4);
  const int32_t cx = kWidth / 2, cy = kHeight / 2;
  auto moveTo = [&](int32_t x, int32_t y) {
    s.ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(1, 1).ub(16, 5).sb(x, 16).sb(y, 16).ub(1, 1);
  };
  auto lineTo = [&](int32_t dx, int32_t dy) { s.ub(1, 1).ub(1, 1).ub(15, 4).ub(1, 1).sb(dx, 17).sb(dy, 17); };
  for (int i = 0; i < spokes; ++i) {
    const int32_t ax = int32_t(int64_t(i) * kWidth / spokes), bx = int32_t(int64_t(i + 1) * kWidth / spokes), y = 20;
    if (i % 2) {
      moveTo(cx, cy);
      lineTo(ax - cx, y - cy);
      lineTo(bx - ax, 0);
      lineTo(cx - bx, cy - y);
    } else {
      moveTo(ax, y);
      lineTo(bx - ax, 0);
      lineTo(cx - bx, cy - y);
      lineTo(ax - cx, y - cy);
    }
  }
  s.ub(0, 6);
  return frame(tag(32, s.bytes()) + place(1, 1));
}

// A glow, a blur and a drop shadow, each 255 px wide with 31 passes.
inline QByteArray heavyFilters() {
  const QByteArray glow = Bits().u8(2).rgba(0, 255, 0, 255).u32(fixed(255)).u32(fixed(255)).u16(512).u8(0x3F).bytes();
  const QByteArray blur = Bits().u8(1).u32(fixed(255)).u32(fixed(255)).u8(31 << 3).bytes();
  const QByteArray shadow = Bits()
                                .u8(0)
                                .rgba(0, 0, 0, 255)
                                .u32(fixed(255))
                                .u32(fixed(255))
                                .u32(fixed(0.7))
                                .u32(fixed(20))
                                .u16(256)
                                .u8(0x3F)
                                .bytes();
  return glow + blur + shadow;
}

// `objects` full-frame squares, each placed with `filterSets` times the heavy filters.
inline QByteArray filtered(int objects, int filterSets) {
  QByteArray tags = polygonShape(1, {{0, 0}, {kWidth, 0}, {kWidth, kHeight}, {0, kHeight}});
  for (int i = 0; i < objects; ++i) {
    Bits p;
    p.u8(0x02).u8(0x01).u16(uint16_t(i + 1)).u16(1);
    p.u8(uint8_t(3 * filterSets));
    for (int k = 0; k < filterSets; ++k) p.raw(heavyFilters());
    tags += tag(70, p.bytes());
  }
  return frame(tags);
}

// A square filled with bitmap `id`, scaled to cover the frame.
inline QByteArray bitmapSquare(uint16_t shapeId, uint16_t bitmapId) {
  Bits s;
  s.u16(shapeId).rect(16, 0, kWidth, 0, kHeight);
  s.u8(1).u8(0x41).u16(bitmapId);
  s.ub(1, 1).ub(31, 5).sb(int32_t(20 * 65536), 31).sb(int32_t(20 * 65536), 31).ub(0, 1).ub(1, 5).sb(0, 1).sb(0, 1);
  s.u8(0);
  s.ub(1, 4).ub(0, 4);
  s.ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(1, 1).ub(16, 5).sb(0, 16).sb(0, 16).ub(1, 1);
  s.ub(1, 1).ub(1, 1).ub(15, 4).ub(0, 1).ub(0, 1).sb(kWidth, 17);
  s.ub(1, 1).ub(1, 1).ub(15, 4).ub(0, 1).ub(1, 1).sb(kHeight, 17);
  s.ub(1, 1).ub(1, 1).ub(15, 4).ub(0, 1).ub(0, 1).sb(-kWidth, 17);
  s.ub(1, 1).ub(1, 1).ub(15, 4).ub(0, 1).ub(1, 1).sb(-kHeight, 17);
  s.ub(0, 6);
  return tag(32, s.bytes());
}

// `count` lossless bitmaps of `w` x `h` 32-bit pixels (all zero: each compresses to little), each drawn.
inline QByteArray losslessBitmaps(int count, int w, int h) {
  const QByteArray pixels = zlib(QByteArray(qsizetype(w) * h * 4, '\0'));
  QByteArray tags;
  for (int i = 0; i < count; ++i) {
    const auto id = uint16_t(2 * i + 1);
    tags += tag(20, Bits().u16(id).u8(5).u16(uint16_t(w)).u16(uint16_t(h)).raw(pixels).bytes());
    tags += bitmapSquare(uint16_t(id + 1), id) + place(uint16_t(i + 1), uint16_t(id + 1));
  }
  return frame(tags);
}

// `count` tiny JPEGs whose frame header declares `w` x `h` pixels, each drawn.
inline QByteArray declaredJpegs(int count, int w, int h) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::gray);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "jpeg").write(image);
  const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
  if (sof >= 0 && sof + 9 <= jpeg.size()) {
    jpeg[sof + 5] = char(h >> 8);
    jpeg[sof + 6] = char(h & 0xFF);
    jpeg[sof + 7] = char(w >> 8);
    jpeg[sof + 8] = char(w & 0xFF);
  }
  QByteArray tags;
  for (int i = 0; i < count; ++i) {
    const auto id = uint16_t(2 * i + 1);
    tags += tag(21, Bits().u16(id).raw(jpeg).bytes());
    tags += bitmapSquare(uint16_t(id + 1), id) + place(uint16_t(i + 1), uint16_t(id + 1));
  }
  return frame(tags);
}

// Sprites each placing the next, `depth` deep, the last one a square.
inline QByteArray spriteChain(int depth) {
  QByteArray tags = polygonShape(1, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}});
  // Defined innermost first, so that each sprite places one already defined.
  for (int i = 0; i < depth; ++i) {
    const auto id = uint16_t(i + 2), inner = uint16_t(i + 1);
    tags += sprite(id, 1, place(1, inner) + showFrame() + end());
  }
  return frame(tags + place(1, uint16_t(depth + 1)));
}

// A sprite of `objects` squares side by side (each `cell` twips on, 300 twips wide), placed `instances` times one
// under the other: each instance a row of squares.
inline QByteArray spriteCrowd(int objects, int instances, int32_t cell = 400) {
  QByteArray inside;
  for (int i = 0; i < objects; ++i) inside += place(uint16_t(i + 1), 1, i * cell, 0);
  QByteArray tags = polygonShape(1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}});
  tags += sprite(2, 1, inside + showFrame() + end());
  for (int i = 0; i < instances; ++i) tags += place(uint16_t(i + 1), 2, 0, i * cell);
  return frame(tags);
}

// A sprite placed on one frame and removed on the next, over and over.
inline QByteArray spriteComingAndGoing() {
  QByteArray tags = polygonShape(1, {{0, 0}, {300, 0}, {300, 300}, {0, 300}});
  tags += sprite(2, 1, place(1, 1) + showFrame() + end());
  tags += place(1, 2) + showFrame() + removeDepth(1) + showFrame();
  return movie(background(255, 255, 255) + tags + end(), kWidth, kHeight, 12 << 8, 2);
}

// `count` frame action lists, each a loop jumping to itself, and a stop at the end.
inline QByteArray actionFlood(int count) {
  const QByteArray loop = record(0x99, Bits().u16(uint16_t(-5)).bytes());  // ActionJump back over itself
  QByteArray tags = polygonShape(1, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}) + place(1, 1);
  for (int i = 0; i < count; ++i) tags += doAction(loop);
  return frame(tags);
}

}  // namespace swftest::hostile
