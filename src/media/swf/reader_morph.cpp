// DefineMorphShape and DefineMorphShape2: start and end styles side by side, start edges
// with the style changes, then the end edges.
#include "reader_common.h"

namespace swf::detail {

namespace {

bool readMorphFill(ParseContext& ctx, BitReader& r, FillStyle& a, FillStyle& b) {
  const uint8_t type = r.u8();
  switch (type) {
    case 0x00:
      a.kind = b.kind = FillKind::Solid;
      a.color = readColor(r, true);
      b.color = readColor(r, true);
      break;
    case 0x10:
    case 0x12:
    case 0x13: {
      a.kind = b.kind = type == 0x10 ? FillKind::Linear : type == 0x12 ? FillKind::Radial : FillKind::FocalRadial;
      a.matrix = readMatrix(r);
      b.matrix = readMatrix(r);
      a.spread = b.spread = spreadFrom(r.ub(2));
      a.linearRgb = b.linearRgb = r.ub(2) == 1;
      const int count = static_cast<int>(r.ub(4));
      if (!ctx.spend(count)) return false;
      a.stops.resize(count);
      b.stops.resize(count);
      for (int i = 0; i < count; ++i) {
        a.stops[i].ratio = r.u8();
        a.stops[i].color = readColor(r, true);
        b.stops[i].ratio = r.u8();
        b.stops[i].color = readColor(r, true);
      }
      if (type == 0x13) {
        a.focal = std::clamp(static_cast<int16_t>(r.u16()) / 256.0, -1.0, 1.0);
        b.focal = std::clamp(static_cast<int16_t>(r.u16()) / 256.0, -1.0, 1.0);
      }
      break;
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
      a.kind = b.kind = FillKind::Bitmap;
      a.bitmapId = b.bitmapId = r.u16();
      a.clipped = b.clipped = type & 0x01;
      a.smoothed = b.smoothed = !(type & 0x02);
      a.matrix = readMatrix(r);
      b.matrix = readMatrix(r);
      break;
    default:
      return ctx.fail(QStringLiteral("unknown morph fill type %1").arg(type));
  }
  return !r.failed() || ctx.fail("truncated morph fill style");
}

bool readMorphLine(ParseContext& ctx, BitReader& r, int version, LineStyle& a, LineStyle& b) {
  a.width = r.u16();
  b.width = r.u16();
  if (version == 1) {
    a.color = readColor(r, true);
    b.color = readColor(r, true);
    return true;
  }
  a.startCap = b.startCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
  a.join = b.join = static_cast<Join>(std::min<uint32_t>(r.ub(2), 2));
  const bool hasFill = r.ub(1);
  const bool noH = r.ub(1);
  const bool noV = r.ub(1);
  r.ub(1);  // pixel hinting
  r.ub(5);
  a.noClose = b.noClose = r.ub(1);
  a.endCap = b.endCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
  a.nonScaling = b.nonScaling = noH && noV;
  a.noHScale = b.noHScale = noH;
  a.noVScale = b.noVScale = noV;
  if (a.join == Join::Miter) a.miterLimit = b.miterLimit = r.u16() / 256.0;
  if (!hasFill) {
    a.color = readColor(r, true);
    b.color = readColor(r, true);
    return true;
  }
  FillStyle fa, fb;
  if (!readMorphFill(ctx, r, fa, fb)) return false;
  auto colorOf = [](const FillStyle& f) {
    return f.kind == FillKind::Solid ? f.color : (f.stops.empty() ? Rgba{} : f.stops.front().color);
  };
  a.color = colorOf(fa);
  b.color = colorOf(fb);
  a.fill = std::move(fa);
  b.fill = std::move(fb);
  return true;
}

// The fill and line styles of the start and the end, in pairs.
bool readMorphStyles(ParseContext& ctx, BitReader& r, int version, StyleGroup& a, StyleGroup& b) {
  unsigned fillCount = r.u8();
  if (fillCount == 0xFF) fillCount = r.u16();
  if (!ctx.spend(fillCount)) return false;
  a.fills.resize(fillCount);
  b.fills.resize(fillCount);
  for (unsigned i = 0; i < fillCount; ++i)
    if (!readMorphFill(ctx, r, a.fills[i], b.fills[i])) return false;
  unsigned lineCount = r.u8();
  if (lineCount == 0xFF) lineCount = r.u16();
  if (!ctx.spend(lineCount)) return false;
  a.lines.resize(lineCount);
  b.lines.resize(lineCount);
  for (unsigned i = 0; i < lineCount; ++i)
    if (!readMorphLine(ctx, r, version, a.lines[i], b.lines[i])) return false;
  if (r.failed()) return ctx.fail("truncated morph styles");
  return true;
}

// Where a morph shape's tag lies, and where its end edges start (from the offset it gives).
struct MorphTag {
  const uint8_t* base;
  size_t size, endEdgesAt;
};

// The styles and edges of a morph shape, within the morph edges left for the movie: one that would pass them is
// left without edges (it draws nothing), and so is every one after it.
bool readMorphEdges(ParseContext& ctx, BitReader& r, int version, const MorphTag& tag, MorphShape& m) {
  StyleGroup& a = m.start.groups.emplace_back();
  StyleGroup& b = m.end.groups.emplace_back();
  if (!readMorphStyles(ctx, r, version, a, b)) return false;

  // Edges pair by position, so unstyled ones are kept in both lists.
  EdgeSink sink;
  sink.keepUnstyled = true;
  sink.fillBits = static_cast<int>(r.ub(4));
  sink.lineBits = static_cast<int>(r.ub(4));
  sink.fillCount = a.fills.size();
  sink.lineCount = a.lines.size();
  sink.edges = &a.edges;
  sink.maxEdges = ctx.morphEdges_;
  if (!readEdges(ctx, r, sink)) return false;
  ctx.morphEdges_ -= static_cast<qsizetype>(a.edges.size());

  // The end edges where the offset says; files whose offset is wrong have them next.
  r.align();
  BitReader e = tag.endEdgesAt > r.bytePos() && tag.endEdgesAt < tag.size
                    ? BitReader(tag.base + tag.endEdgesAt, tag.size - tag.endEdgesAt)
                    : BitReader(r.current(), r.remaining());
  EdgeSink endSink;
  endSink.keepUnstyled = true;
  endSink.fillBits = static_cast<int>(e.ub(4));
  endSink.lineBits = static_cast<int>(e.ub(4));
  endSink.edges = &b.edges;
  endSink.maxEdges = ctx.morphEdges_;
  if (!sink.cut && !readEdges(ctx, e, endSink)) return false;
  ctx.morphEdges_ -= static_cast<qsizetype>(b.edges.size());
  if (sink.cut || endSink.cut) {
    ctx.morphEdges_ = 0;
    m.start.groups.clear();
    m.end.groups.clear();
  }
  return true;
}

}  // namespace

bool readMorphShape(ParseContext& ctx, BitReader& r, int version) {
  MorphShape m;
  m.version = version;
  m.id = r.u16();
  m.start.version = m.end.version = version == 1 ? 3 : 4;
  readRect(r, m.start.bounds);
  readRect(r, m.end.bounds);
  if (version == 2) {
    Rect edgeBounds;
    readRect(r, edgeBounds);
    readRect(r, edgeBounds);
    r.u8();  // stroke hints
  }
  const uint32_t offset = r.u32();
  const size_t endEdgesAt = r.bytePos() + offset;  // offsets count from the byte after the field
  const uint8_t* base = r.current() - r.bytePos();
  const size_t total = r.bytePos() + r.remaining();
  if (ctx.morphEdges_ > 0 && !readMorphEdges(ctx, r, version, MorphTag{base, total, endEdgesAt}, m)) return false;

  Movie& movie = ctx.movie_;
  if (ctx.define(m.id, CharacterKind::Morph, movie.morphs.size())) {
    m.start.id = m.end.id = m.id;
    movie.morphs.push_back(std::move(m));
  }
  return true;
}

}  // namespace swf::detail
