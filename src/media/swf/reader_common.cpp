/*
 * Decodes the structures that several SWF tags share: rectangles, matrices, colours, zlib data and
 * shape records. The small readers do not check for truncation; they leave it in BitReader's
 * failed flag for their callers. readEdges does check: it carries a pen through the shape records,
 * letting style changes update the pen and the sink, and stores the edges in the EdgeSink.
 */
#include "reader_common.h"

#include <zlib.h>

#include <cstring>

namespace swf::detail {

void readRect(BitReader& r, Rect& rect) {
  r.align();
  // One 5-bit width serves all four signed fields; a width of 0 makes them all 0.
  const int n = static_cast<int>(r.ub(5));
  rect.xmin = r.sb(n);
  rect.xmax = r.sb(n);
  rect.ymin = r.sb(n);
  rect.ymax = r.sb(n);
  r.align();
}

Matrix readMatrix(BitReader& r) {
  r.align();
  // Scale and rotation are each preceded by a presence bit and keep Matrix's defaults when it is
  // 0; the translation has no such bit.
  Matrix m;
  if (r.ub(1)) {
    const int n = static_cast<int>(r.ub(5));
    m.sx = r.fb(n);
    m.sy = r.fb(n);
  }
  if (r.ub(1)) {
    const int n = static_cast<int>(r.ub(5));
    m.r0 = r.fb(n);
    m.r1 = r.fb(n);
  }
  const int n = static_cast<int>(r.ub(5));
  m.tx = r.sb(n);
  m.ty = r.sb(n);
  r.align();
  return m;
}

Rgba readColor(BitReader& r, bool alpha) {
  Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  c.a = alpha ? r.u8() : 255;
  return c;
}

Spread spreadFrom(uint32_t bits) { return bits == 1 ? Spread::Reflect : bits == 2 ? Spread::Repeat : Spread::Pad; }

// Inflates in a single call, so both sizes have to fit zlib's uInt.
qint64 inflateZlibInto(std::span<const uint8_t> src, std::span<uint8_t> out) {
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return -1;
  zs.next_in = const_cast<Bytef*>(src.data());
  zs.avail_in = static_cast<uInt>(src.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&zs, Z_FINISH);
  const size_t produced = out.size() - zs.avail_out;
  inflateEnd(&zs);
  // Z_BUF_ERROR means the output filled up or the input ended early. Both count as success, and
  // the caller learns from the returned count how much came.
  if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) return -1;
  return static_cast<qint64>(produced);
}

bool inflateZlib(std::span<const uint8_t> src, size_t maxBytes, QByteArray& out) {
  // The full maxBytes is allocated first and trimmed afterwards, so the limit is also the memory
  // cost of a small stream. On failure `out` keeps that size and its contents mean nothing.
  out.resize(static_cast<qsizetype>(maxBytes));
  const qint64 produced =
      inflateZlibInto(src, std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), static_cast<size_t>(maxBytes)));
  if (produced < 0) return false;
  out.resize(static_cast<qsizetype>(produced));
  return true;
}

namespace {

// Where the shape records have brought the pen, and the styles it draws with.
struct Pen {
  int32_t x = 0, y = 0;
  // Style indices count from 1 within the current group; 0 means none.
  uint16_t fill0 = 0, fill1 = 0, line = 0;
};

// A record that moves the pen, changes its styles or starts a new style group, as `flags` say.
bool readStyleChange(BitReader& r, uint32_t flags, EdgeSink& sink, Pen& pen) {
  const bool newStyles = flags & 0x10, hasLine = flags & 0x08, hasFill1 = flags & 0x04, hasFill0 = flags & 0x02,
             moveTo = flags & 0x01;
  if (moveTo) {
    const int n = static_cast<int>(r.ub(5));
    // A move is measured from the shape's origin, not from the pen's last place.
    pen.x = r.sb(n);
    pen.y = r.sb(n);
  }
  // The indices are read with the current group's bit widths, so this must come before newStyles,
  // which may change them.
  if (hasFill0) pen.fill0 = static_cast<uint16_t>(r.ub(sink.fillBits));
  if (hasFill1) pen.fill1 = static_cast<uint16_t>(r.ub(sink.fillBits));
  if (hasLine) pen.line = static_cast<uint16_t>(r.ub(sink.lineBits));
  if (newStyles && sink.newStyles) {
    if (!sink.newStyles(sink)) return false;
    // The new group starts with no styles selected unless this record chose some.
    if (!hasFill0) pen.fill0 = 0;
    if (!hasFill1) pen.fill1 = 0;
    if (!hasLine) pen.line = 0;
  }
  return true;
}

// A straight or curved edge from the pen's place; the pen moves to its end.
Edge readEdge(BitReader& r, Pen& pen) {
  Edge e;
  e.x0 = pen.x;
  e.y0 = pen.y;
  const bool straight = r.ub(1);
  // The width is stored less 2: 0 means 2 bits, 15 means 17.
  const int n = static_cast<int>(r.ub(4)) + 2;
  if (straight) {
    int32_t dx = 0, dy = 0;
    // The first bit says both deltas follow; otherwise a second bit picks a vertical (1) or
    // horizontal (0) line.
    if (r.ub(1)) {
      dx = r.sb(n);
      dy = r.sb(n);
    } else if (r.ub(1)) {
      dy = r.sb(n);
    } else {
      dx = r.sb(n);
    }
    e.cx = pen.x;
    e.cy = pen.y;
    pen.x += dx;
    pen.y += dy;
  } else {
    // The end is relative to the control point, not the start: from (10, 10), deltas (5, 0) and
    // (5, 5) give control (15, 10) and end (20, 15).
    e.cx = pen.x + r.sb(n);
    e.cy = pen.y + r.sb(n);
    pen.x = e.cx + r.sb(n);
    pen.y = e.cy + r.sb(n);
    e.curved = true;
  }
  e.x1 = pen.x;
  e.y1 = pen.y;
  return e;
}

}  // namespace

bool readEdges(ParseContext& ctx, BitReader& r, EdgeSink& sink) {
  Pen pen;
  qsizetype read = 0;
  for (;;) {
    if (r.failed()) return ctx.fail("truncated shape records");
    if (r.ub(1) == 0) {
      const uint32_t flags = r.ub(5);
      if (flags == 0) break;  // end of shape
      if (!readStyleChange(r, flags, sink, pen)) return false;
      continue;
    }
    // With maxEdges of 2, the third edge record sets `cut`. The reader then stands inside that
    // record, not at the shape's end, so nothing after it can be read from there.
    if (read++ >= sink.maxEdges) {
      sink.cut = true;
      return true;
    }
    if (!ctx.spend(1)) return false;
    Edge e = readEdge(r, pen);
    // Indices beyond the group's arrays are treated as "no style".
    e.fill0 = pen.fill0 <= sink.fillCount ? pen.fill0 : 0;
    e.fill1 = pen.fill1 <= sink.fillCount ? pen.fill1 : 0;
    e.line = pen.line <= sink.lineCount ? pen.line : 0;
    // The pen has moved even when an unstyled edge is dropped, so later edges still start in the
    // right place.
    if (sink.keepUnstyled || e.fill0 || e.fill1 || e.line) sink.edges->push_back(e);
  }
  return true;
}

}  // namespace swf::detail
