/*
 * Packs elements into the byte layout of an SWF movie: bit fields with the highest bit first,
 * little-endian numbers and positions in twips, 20 to a pixel. In a shape each element's paints
 * become style arrays, then its outline is rounded to twips and written as lines and quadratics
 * relative to the pen. The pen carries over from one element to the next, since the groups of a
 * shape share one stream of records. Tag bodies come back as byte arrays for writeTag() to wrap,
 * and finishMovie() puts the file header before the joined tags.
 */
#include "swfwriter.h"

#include <zlib.h>

#include <cmath>

namespace swfc {

// Collects bits in acc_ and moves it to data_ when eight are there. Only the low n bits of v
// count: 5 in three bits gives 101. With n = 0 nothing is written.
void BitWriter::ub(uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) {
    acc_ = static_cast<uint8_t>((acc_ << 1) | ((v >> i) & 1));
    if (++used_ == 8) {
      data_.append(static_cast<char>(acc_));
      acc_ = 0;
      used_ = 0;
    }
  }
}

void BitWriter::align() {
  if (used_ > 0) ub(0, 8 - used_);
}

void BitWriter::u8(uint8_t v) {
  align();
  data_.append(static_cast<char>(v));
}
void BitWriter::u16(uint16_t v) {
  u8(v & 0xFF);
  u8(v >> 8);
}
void BitWriter::u32(uint32_t v) {
  u16(v & 0xFFFF);
  u16(v >> 16);
}
void BitWriter::bytes(const QByteArray& b) {
  align();
  data_.append(b);
}

// Smallest two's complement width: n bits hold -2^(n-1) to 2^(n-1) - 1, so 5 takes 4 bits and -4
// takes 3. The result is at least 1, even for 0. The 64-bit shift keeps the limits from
// overflowing.
int BitWriter::signedBits(int32_t v) {
  int n = 1;
  while (n < 32 && (v < -(int64_t(1) << (n - 1)) || v >= (int64_t(1) << (n - 1)))) ++n;
  return n;
}
int BitWriter::signedBits(std::initializer_list<int32_t> vs) {
  int n = 1;
  for (int32_t v : vs) n = std::max(n, signedBits(v));
  return n;
}
int BitWriter::unsignedBits(uint32_t v) {
  int n = 0;
  while (n < 32 && (v >> n)) ++n;
  return n;
}

void writeTag(QByteArray& out, int code, const QByteArray& body) {
  BitWriter w;
  // Shapes always use the long header: some readers expect it for definitions.
  if (body.size() < 0x3F && code != kDefineShape3 && code != kDefineShape4) {
    // Code and length share 16 bits, and a length field of 0x3F says that a 32-bit length follows,
    // so a body of 63 bytes already needs the long form. Code 9 with 3 bytes gives 9 * 64 + 3 =
    // 579.
    w.u16(static_cast<uint16_t>(code << 6 | body.size()));
  } else {
    w.u16(static_cast<uint16_t>(code << 6 | 0x3F));
    w.u32(static_cast<uint32_t>(body.size()));
  }
  out.append(w.data());
  out.append(body);
}

// All four values share one width, told in the first five bits. 0, 200, 0 and 100 take 9 bits
// each, so 41 bits in all, padded to 6 bytes.
void writeRect(BitWriter& w, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
  w.align();
  const int n = BitWriter::signedBits({xmin, xmax, ymin, ymax});
  w.ub(n, 5);
  w.sb(xmin, n);
  w.sb(xmax, n);
  w.sb(ymin, n);
  w.sb(ymax, n);
  w.align();
}

namespace {

int32_t fixed(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -32767.0, 32767.0) * 65536)); }
// The clamp keeps points within a million twips either way, so the difference of two fits in 32
// bits.
int32_t twips(double px) { return static_cast<int32_t>(std::lround(std::clamp(px, -50000.0, 50000.0) * 20)); }

void writeMatrixRaw(BitWriter& w, double sx, double r0, double r1, double sy, int32_t tx, int32_t ty) {
  w.align();
  const int32_t fsx = fixed(sx), fsy = fixed(sy), fr0 = fixed(r0), fr1 = fixed(r1);
  // A scale or rotation that changes nothing is left out and told by one zero bit. The test is on
  // the rounded values, so a scale that rounds to 65536 is left out too.
  const bool hasScale = fsx != 65536 || fsy != 65536;
  w.ub(hasScale, 1);
  if (hasScale) {
    const int n = BitWriter::signedBits({fsx, fsy});
    w.ub(n, 5);
    w.sb(fsx, n);
    w.sb(fsy, n);
  }
  const bool hasRotate = fr0 != 0 || fr1 != 0;
  w.ub(hasRotate, 1);
  if (hasRotate) {
    const int n = BitWriter::signedBits({fr0, fr1});
    w.ub(n, 5);
    w.sb(fr0, n);
    w.sb(fr1, n);
  }
  const int n = (tx == 0 && ty == 0) ? 0 : BitWriter::signedBits({tx, ty});
  w.ub(n, 5);
  w.sb(tx, n);
  w.sb(ty, n);
  w.align();
}

void writeRgba(BitWriter& w, const QColor& c) {
  w.u8(c.red());
  w.u8(c.green());
  w.u8(c.blue());
  w.u8(c.alpha());
}

// The gradient square already maps to pixels; the file wants twips.
void writeGradientMatrix(BitWriter& w, const QTransform& square) {
  writeMatrixRaw(w, square.m11() * 20, square.m12() * 20, square.m21() * 20, square.m22() * 20, twips(square.dx()),
                 twips(square.dy()));
}

void writeFill(BitWriter& w, const Paint& p) {
  if (p.kind == Paint::Gradient) {
    const GradientPaint& g = p.gradient;
    const bool focal = g.radial && std::fabs(g.focal) > 1e-3;
    w.u8(!g.radial ? 0x10 : focal ? 0x13 : 0x12);
    writeGradientMatrix(w, g.square);
    // DefineShape4 holds at most 15 stops.
    const size_t count = std::min<size_t>(g.stops.size(), 15);
    w.ub(g.spread, 2);
    w.ub(0, 2);
    w.ub(static_cast<uint32_t>(count), 4);
    for (size_t i = 0; i < count; ++i) {
      w.u8(static_cast<uint8_t>(std::lround(std::clamp(g.stops[i].first, 0.0, 1.0) * 255)));
      writeRgba(w, g.stops[i].second);
    }
    if (focal) w.u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(g.focal * 256))));
  } else {
    w.u8(0x00);
    writeRgba(w, p.color);
  }
}

// Writes a fill array and a line array of one or no entry each, then the widths of the style
// indices. A gradient stroke is drawn in its first stop's colour, so it needs at least one stop.
void writeStyles(BitWriter& w, const Element& e) {
  const bool fill = e.fill.kind != Paint::None, stroke = e.stroke.kind != Paint::None;
  w.u8(fill ? 1 : 0);
  if (fill) writeFill(w, e.fill);
  w.u8(stroke ? 1 : 0);
  if (stroke) {
    w.u16(static_cast<uint16_t>(std::clamp<long>(std::lround(e.strokeWidth * 20), 1, 65535)));
    const uint32_t cap = e.cap == Qt::RoundCap ? 0 : e.cap == Qt::FlatCap ? 1 : 2;
    const uint32_t join = e.join == Qt::RoundJoin ? 0 : e.join == Qt::BevelJoin ? 1 : 2;
    w.ub(cap, 2);
    w.ub(join, 2);
    w.ub(0, 1);  // colour, not a fill
    w.ub(0, 1);
    w.ub(0, 1);
    w.ub(0, 1);
    w.ub(0, 5);
    w.ub(0, 1);
    w.ub(cap, 2);
    if (join == 2) w.u16(static_cast<uint16_t>(std::lround(std::clamp(e.miterLimit, 1.0, 255.0) * 256)));
    writeRgba(w, e.stroke.kind == Paint::Gradient ? e.stroke.gradient.stops.front().second : e.stroke.color);
  }
  w.ub(fill ? 1 : 0, 4);
  w.ub(stroke ? 1 : 0, 4);
}

struct IPoint {
  int32_t x, y;
  bool operator==(const IPoint&) const = default;
};

// Edges are differences of points rounded here, not rounded differences, so rounding errors don't
// add up along a path.
IPoint toTwips(QPointF p) { return {twips(p.x()), twips(p.y())}; }

constexpr int32_t kMaxDelta = (1 << 16) - 1;  // what a 17-bit signed edge field holds

// How many bits the style indices of the edge records take.
struct StyleBits {
  int fill, line;
};

class EdgeWriter {
 public:
  EdgeWriter(BitWriter& w, StyleBits bits) : w_(w), fillBits_(bits.fill), lineBits_(bits.line) {}

  IPoint pen{0, 0};
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;

  // A negative index leaves that style as it is, while 0 turns it off. The fields must follow the
  // flags in this order: move, fills, line.
  void styleChange(std::optional<IPoint> moveTo, int fill1, int line) {
    w_.ub(0, 1);
    w_.ub(0, 1);                   // new styles
    w_.ub(line >= 0 ? 1 : 0, 1);   // line
    w_.ub(fill1 >= 0 ? 1 : 0, 1);  // fill1
    w_.ub(fill1 >= 0 ? 1 : 0, 1);  // fill0 (always none)
    w_.ub(moveTo ? 1 : 0, 1);
    if (moveTo) {
      const int n = BitWriter::signedBits({moveTo->x, moveTo->y});
      w_.ub(n, 5);
      w_.sb(moveTo->x, n);
      w_.sb(moveTo->y, n);
      pen = *moveTo;
      grow(pen);
    }
    if (fill1 >= 0) {
      w_.ub(0, fillBits_);
      w_.ub(fill1, fillBits_);
    }
    if (line >= 0) w_.ub(line, lineBits_);
  }

  void line(IPoint to) {
    const int32_t dx = to.x - pen.x, dy = to.y - pen.y;
    if (dx == 0 && dy == 0) return;
    // Halving goes on until both parts fit: 100000 twips become two lines of 50000. The second
    // call starts from the pen that the first one left.
    if (std::abs(dx) > kMaxDelta || std::abs(dy) > kMaxDelta) {
      line({pen.x + dx / 2, pen.y + dy / 2});
      line(to);
      return;
    }
    const int n = std::max(2, BitWriter::signedBits({dx, dy}));
    w_.ub(1, 1);
    w_.ub(1, 1);
    w_.ub(n - 2, 4);
    if (dx != 0 && dy != 0) {
      w_.ub(1, 1);
      w_.sb(dx, n);
      w_.sb(dy, n);
    } else {
      w_.ub(0, 1);
      w_.ub(dx == 0 ? 1 : 0, 1);
      w_.sb(dx == 0 ? dy : dx, n);
    }
    pen = to;
    grow(pen);
  }

  void curve(IPoint c, IPoint to, int depth = 0) {
    const int32_t cdx = c.x - pen.x, cdy = c.y - pen.y, adx = to.x - c.x, ady = to.y - c.y;
    if ((cdx == 0 && cdy == 0) || (adx == 0 && ady == 0)) {
      line(to);
      return;
    }
    const bool tooLong = std::max({std::abs(cdx), std::abs(cdy), std::abs(adx), std::abs(ady)}) > kMaxDelta;
    if (tooLong && depth < 8) {  // split at the middle
      // The halves are computed before the first call, which moves the pen. With points within a
      // million twips, five halvings are enough to fit the field.
      const IPoint p0 = pen;
      const IPoint a{(p0.x + c.x) / 2, (p0.y + c.y) / 2}, b{(c.x + to.x) / 2, (c.y + to.y) / 2};
      const IPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
      curve(a, m, depth + 1);
      curve(b, to, depth + 1);
      return;
    }
    const int n = std::max(2, BitWriter::signedBits({cdx, cdy, adx, ady}));
    w_.ub(1, 1);
    w_.ub(0, 1);
    w_.ub(n - 2, 4);
    w_.sb(cdx, n);
    w_.sb(cdy, n);
    w_.sb(adx, n);
    w_.sb(ady, n);
    // The control point counts for the bounds as well, since the curve stays within the hull of
    // its three points.
    grow(c);
    pen = to;
    grow(pen);
  }

 private:
  void grow(IPoint p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }

  BitWriter& w_;
  int fillBits_, lineBits_;
};

void writeMoveTo(BitWriter& w, uint32_t flags, IPoint p, int n) {
  w.ub(0, 1);
  w.ub(flags | 0x01, 5);
  w.ub(n, 5);
  w.sb(p.x, n);
  w.sb(p.y, n);
}

// Starts a new style group so that its style arrays begin exactly on a byte boundary:
// readers differ on whether the bits left in a byte before the arrays are skipped, and
// with nothing left over they all agree. The padding is made of moves to where the pen
// already is, written with as many bits as the alignment needs.
void writeAlignedNewStyles(BitWriter& w, IPoint pen) {
  // A move takes 11 + 2n bits, which is odd, so a single move can only fill an odd gap. Four
  // widths in a row give each odd remainder once, so one fits: with 3 bits missing and nmin = 4
  // the lengths are 19, 21, 23 and 25, and 19 is 3 over a multiple of eight.
  const int target = static_cast<int>((8 - w.bitPos() % 8) % 8);
  const int nmin = BitWriter::signedBits({pen.x, pen.y});
  if (target % 2 == 0) {  // two moves of 11 + 2n bits each give an even length
    writeMoveTo(w, 0, pen, nmin);
    const int rest = static_cast<int>((8 - w.bitPos() % 8) % 8);
    for (int n = nmin; n < nmin + 4; ++n)
      if ((11 + 2 * n) % 8 == rest) return writeMoveTo(w, 0x10, pen, n);
  } else {
    for (int n = nmin; n < nmin + 4; ++n)
      if ((11 + 2 * n) % 8 == target) return writeMoveTo(w, 0x10, pen, n);
  }
}

void writeSubpathEdges(EdgeWriter& ew, const Subpath& sp) {
  std::vector<std::pair<QPointF, QPointF>> quads;
  QPointF at = sp.start;
  for (const Segment& s : sp.segments) {
    switch (s.kind) {
      case Segment::Line:
        ew.line(toTwips(s.to));
        break;
      case Segment::Quad:
        ew.curve(toTwips(s.c1), toTwips(s.to));
        break;
      case Segment::Cubic:
        quads.clear();
        // Starts from the unrounded end of the last segment. The tolerance of 0.1 pixel is 2
        // twips.
        cubicToQuads(at, s.c1, s.c2, s.to, 0.1, quads);
        for (const auto& [c, end] : quads) ew.curve(toTwips(c), toTwips(end));
        break;
    }
    at = s.to;
  }
}

// Every subpath of an outline, each from a move to its start; a fill always closes, a stroke only when the path
// says so.
void writeOutlineEdges(EdgeWriter& ew, const Outline& outline, bool fill, bool stroke) {
  for (const Subpath& sp : outline) {
    if (sp.segments.empty()) continue;
    const IPoint start = toTwips(sp.start);
    ew.styleChange(start, fill ? 1 : 0, stroke ? 1 : 0);
    writeSubpathEdges(ew, sp);
    if (ew.pen != start) {
      // On an open path the closing edge is for the fill alone, so the line style is switched off
      // first; otherwise the stroke would show an edge the path doesn't have.
      if (fill && stroke && !sp.closed) ew.styleChange(std::nullopt, -1, 0);
      if (fill || sp.closed) ew.line(start);
    }
  }
}

}  // namespace

void writeMatrix(BitWriter& w, const QTransform& m) {
  writeMatrixRaw(w, m.m11(), m.m12(), m.m21(), m.m22(), twips(m.dx()), twips(m.dy()));
}

void writeAlphaCxform(BitWriter& w, double alpha) {
  w.align();
  const int32_t a = static_cast<int32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 256));
  // 256 stands for 1.0 and needs 10 signed bits, as 9 end at 255. Colours keep their full value
  // and only alpha is scaled, 0.5 being 128.
  const int n = BitWriter::signedBits(256);
  w.ub(0, 1);  // no add terms
  w.ub(1, 1);
  w.ub(n, 4);
  w.sb(256, n);
  w.sb(256, n);
  w.sb(256, n);
  w.sb(a, n);
  w.align();
}

QByteArray defineShape4(uint16_t id, const std::vector<Element>& elements) {
  // The first group's styles sit in the shape's header, so the records are written apart
  // and the header put around them afterwards.
  BitWriter head;
  bool anyEvenOdd = false, anyWinding = false;
  double maxStroke = 0;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  // Starts at bit 0 and is later placed after whole bytes, so alignment counted inside it also
  // holds in the finished shape.
  BitWriter records;
  IPoint pen{0, 0};
  for (size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    (e.evenOdd ? anyEvenOdd : anyWinding) = true;
    const bool fill = e.fill.kind != Paint::None, stroke = e.stroke.kind != Paint::None;
    if (stroke) maxStroke = std::max(maxStroke, e.strokeWidth);
    if (i == 0) {
      writeStyles(head, e);
    } else {
      // New styles start a new group, drawn above the earlier ones.
      writeAlignedNewStyles(records, pen);
      writeStyles(records, e);
    }
    EdgeWriter ew(records, {fill ? 1 : 0, stroke ? 1 : 0});
    ew.pen = pen;
    writeOutlineEdges(ew, e.outline, fill, stroke);
    pen = ew.pen;
    minX = std::min(minX, ew.minX);
    minY = std::min(minY, ew.minY);
    maxX = std::max(maxX, ew.maxX);
    maxY = std::max(maxY, ew.maxY);
  }
  if (elements.empty()) {
    head.u8(0);
    head.u8(0);
    head.ub(0, 4);
    head.ub(0, 4);
  }
  records.ub(0, 6);  // end of shape
  if (minX > maxX) minX = maxX = minY = maxY = 0;

  BitWriter w;
  w.u16(id);
  // Half the widest stroke in twips, as a stroke lies on both sides of its edge: 4 pixels give 40.
  const int32_t pad = static_cast<int32_t>(std::ceil(maxStroke * 10));
  writeRect(w, minX - pad, maxX + pad, minY - pad, maxY + pad);
  writeRect(w, minX, maxX, minY, maxY);
  // Filling is non-zero, as drawn, unless every element asked for even-odd.
  const bool winding = anyWinding || !anyEvenOdd;
  w.u8(winding ? 0x04 : 0x00);
  w.bytes(head.data());
  w.bytes(records.data());
  return w.data();
}

QByteArray placeObject2(uint16_t depth, bool move, uint16_t character, const QTransform* matrix,
                        std::optional<double> alpha) {
  BitWriter w;
  // The flags say which fields follow, and those must come in this order. A character of 0 means
  // none.
  uint8_t flags = 0;
  if (move) flags |= 0x01;
  if (character) flags |= 0x02;
  if (matrix) flags |= 0x04;
  if (alpha) flags |= 0x08;
  w.u8(flags);
  w.u16(depth);
  if (character) w.u16(character);
  if (matrix) writeMatrix(w, *matrix);
  if (alpha) writeAlphaCxform(w, *alpha);
  return w.data();
}

QByteArray removeObject2(uint16_t depth) {
  BitWriter w;
  w.u16(depth);
  return w.data();
}

QByteArray finishMovie(const QByteArray& tags, int widthPx, int heightPx, double rate, uint16_t frames, bool compress,
                       int version) {
  BitWriter body;
  writeRect(body, 0, widthPx * 20, 0, heightPx * 20);
  // 8.8 fixed point: 12.5 frames a second give 3200.
  body.u16(static_cast<uint16_t>(std::lround(std::clamp(rate, 0.0, 255.0) * 256)));
  body.u16(frames);
  body.bytes(tags);
  const QByteArray& b = body.data();

  QByteArray out;
  out.append(compress ? "CWS" : "FWS", 3);
  out.append(static_cast<char>(version));
  // The length is that of the unpacked file with its 8 header bytes, in the compressed form as
  // well.
  const uint32_t length = static_cast<uint32_t>(b.size() + 8);
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((length >> (8 * i)) & 0xFF));
  if (!compress) return out + b;
  uLongf packedLen = compressBound(static_cast<uLong>(b.size()));
  QByteArray packed(static_cast<qsizetype>(packedLen), '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedLen, reinterpret_cast<const Bytef*>(b.constData()),
            static_cast<uLong>(b.size()), Z_BEST_COMPRESSION);
  packed.resize(static_cast<qsizetype>(packedLen));
  return out + packed;
}

}  // namespace swfc
