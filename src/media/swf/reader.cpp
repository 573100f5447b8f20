#include "reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace swf {

bool ColorTransform::isIdentity() const {
  for (int i = 0; i < 4; ++i)
    if (mult[i] != 256 || add[i] != 0) return false;
  return true;
}

Rgba ColorTransform::apply(Rgba c) const {
  auto ch = [&](uint8_t v, int i) {
    const int x = v * mult[i] / 256 + add[i];
    return static_cast<uint8_t>(std::clamp(x, 0, 255));
  };
  return {ch(c.r, 0), ch(c.g, 1), ch(c.b, 2), ch(c.a, 3)};
}

ColorTransform ColorTransform::then(const ColorTransform& outer) const {
  ColorTransform r;
  for (int i = 0; i < 4; ++i) {
    // Keep the terms in a range that cannot overflow when composed again.
    r.mult[i] = std::clamp(mult[i] * outer.mult[i] / 256, -65536, 65536);
    r.add[i] = std::clamp(add[i] * outer.mult[i] / 256 + outer.add[i], -65536, 65536);
  }
  return r;
}

namespace {

enum Tag : int {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kPlaceObject = 4,
  kRemoveObject = 5,
  kSetBackgroundColor = 9,
  kDefineShape2 = 22,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineSprite = 39,
  kPlaceObject3 = 70,
  kDefineShape4 = 83,
};

// Reads little-endian integers and MSB-first bit fields from a bounded byte range.
// Reading past the end yields zeros and sets `failed`; callers check it once per structure.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  size_t bytePos() const { return pos_; }
  size_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  const uint8_t* current() const { return data_ + pos_; }

  void align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }

  uint8_t u8() {
    align();
    if (pos_ >= size_) {
      failed_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  void skip(size_t n) {
    align();
    if (n > remaining()) {
      failed_ = true;
      pos_ = size_;
    } else {
      pos_ += n;
    }
  }

  uint32_t ub(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= size_) {
        failed_ = true;
        return 0;
      }
      const int bit = (data_[pos_] >> (7 - bit_)) & 1;
      v = (v << 1) | static_cast<uint32_t>(bit);
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return v;
  }
  int32_t sb(int n) {
    if (n == 0) return 0;
    const uint32_t v = ub(n);
    if (n < 32 && (v & (1u << (n - 1)))) return static_cast<int32_t>(v | ~((1u << n) - 1));
    return static_cast<int32_t>(v);
  }
  double fb(int n) { return sb(n) / 65536.0; }

  // Null-terminated string; skipped, the player does not use names.
  void skipString() {
    align();
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    if (pos_ >= size_)
      failed_ = true;
    else
      ++pos_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int bit_ = 0;  // next bit inside data_[pos_], 0 = most significant
  bool failed_ = false;
};

class Parser {
 public:
  Parser(Movie& movie, const ReaderLimits& limits) : movie_(movie), limits_(limits) {}

  QString error;

  bool run(const uint8_t* data, size_t size) {
    BitReader r(data, size);
    readRect(r, movie_.frameSize);
    const uint16_t rate = r.u16();
    movie_.frameRate = rate / 256.0;
    movie_.headerFrameCount = r.u16();
    if (r.failed()) return fail("truncated header");
    return readTags(r, movie_.timeline, /*inSprite=*/false);
  }

 private:
  Movie& movie_;
  const ReaderLimits& limits_;
  qsizetype items_ = 0;

  bool fail(const QString& why) {
    if (error.isEmpty()) error = why;
    return false;
  }

  bool spend(qsizetype n) {
    items_ += n;
    if (items_ > limits_.maxItems) return fail("movie too complex");
    return true;
  }

  static void readRect(BitReader& r, Rect& rect) {
    r.align();
    const int n = static_cast<int>(r.ub(5));
    rect.xmin = r.sb(n);
    rect.xmax = r.sb(n);
    rect.ymin = r.sb(n);
    rect.ymax = r.sb(n);
    r.align();
  }

  static Matrix readMatrix(BitReader& r) {
    r.align();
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

  static ColorTransform readCxform(BitReader& r, bool withAlpha) {
    r.align();
    ColorTransform c;
    const bool hasAdd = r.ub(1);
    const bool hasMult = r.ub(1);
    const int n = static_cast<int>(r.ub(4));
    const int channels = withAlpha ? 4 : 3;
    if (hasMult)
      for (int i = 0; i < channels; ++i) c.mult[i] = r.sb(n);
    if (hasAdd)
      for (int i = 0; i < channels; ++i) c.add[i] = r.sb(n);
    r.align();
    return c;
  }

  static Rgba readColor(BitReader& r, bool alpha) {
    Rgba c;
    c.r = r.u8();
    c.g = r.u8();
    c.b = r.u8();
    c.a = alpha ? r.u8() : 255;
    return c;
  }

  bool readFill(BitReader& r, int shapeVersion, FillStyle& f) {
    const bool alpha = shapeVersion >= 3;
    const uint8_t type = r.u8();
    switch (type) {
      case 0x00:
        f.kind = FillKind::Solid;
        f.color = readColor(r, alpha);
        break;
      case 0x10:
      case 0x12:
      case 0x13: {
        f.kind = type == 0x10 ? FillKind::Linear : type == 0x12 ? FillKind::Radial : FillKind::FocalRadial;
        f.matrix = readMatrix(r);
        f.spread = static_cast<Spread>(std::min<uint32_t>(r.ub(2), 2));
        r.ub(2);  // interpolation mode: always drawn in sRGB
        const int count = static_cast<int>(r.ub(4));
        if (!spend(count)) return false;
        f.stops.resize(count);
        for (auto& s : f.stops) {
          s.ratio = r.u8();
          s.color = readColor(r, alpha);
        }
        if (type == 0x13) f.focal = std::clamp(static_cast<int16_t>(r.u16()) / 256.0, -1.0, 1.0);
        break;
      }
      case 0x40:
      case 0x41:
      case 0x42:
      case 0x43:
        f.kind = FillKind::Bitmap;
        f.bitmapId = r.u16();
        f.matrix = readMatrix(r);
        break;
      default:
        return fail(QStringLiteral("unknown fill type %1").arg(type));
    }
    return !r.failed() || fail("truncated fill style");
  }

  bool readStyles(BitReader& r, int shapeVersion, StyleGroup& g) {
    unsigned fillCount = r.u8();
    if (fillCount == 0xFF && shapeVersion >= 2) fillCount = r.u16();
    if (!spend(fillCount)) return false;
    g.fills.resize(fillCount);
    for (auto& f : g.fills)
      if (!readFill(r, shapeVersion, f)) return false;

    unsigned lineCount = r.u8();
    if (lineCount == 0xFF && shapeVersion >= 2) lineCount = r.u16();
    if (!spend(lineCount)) return false;
    g.lines.resize(lineCount);
    for (auto& l : g.lines) {
      l.width = r.u16();
      if (shapeVersion < 4) {
        l.color = readColor(r, shapeVersion >= 3);
      } else {
        l.startCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
        l.join = static_cast<Join>(std::min<uint32_t>(r.ub(2), 2));
        const bool hasFill = r.ub(1);
        const bool noH = r.ub(1);
        const bool noV = r.ub(1);
        r.ub(1);  // pixel hinting
        r.ub(5);
        l.noClose = r.ub(1);
        l.endCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
        l.nonScaling = noH && noV;
        if (l.join == Join::Miter) l.miterLimit = r.u16() / 256.0;
        if (hasFill) {
          FillStyle f;
          if (!readFill(r, shapeVersion, f)) return false;
          l.color = f.kind == FillKind::Solid ? f.color : (f.stops.empty() ? Rgba{} : f.stops.front().color);
          l.fill = std::move(f);
        } else {
          l.color = readColor(r, true);
        }
      }
    }
    return !r.failed() || fail("truncated style array");
  }

  bool readShape(BitReader& r, int version) {
    Shape s;
    s.version = version;
    s.id = r.u16();
    readRect(r, s.bounds);
    if (version == 4) {
      Rect edgeBounds;
      readRect(r, edgeBounds);
      const uint8_t flags = r.u8();
      s.windingRule = flags & 0x04;
    }
    s.groups.emplace_back();
    if (!readStyles(r, version, s.groups.back())) return false;
    int fillBits = static_cast<int>(r.ub(4));
    int lineBits = static_cast<int>(r.ub(4));
    int32_t x = 0, y = 0;
    uint16_t fill0 = 0, fill1 = 0, line = 0;
    for (;;) {
      if (r.failed()) return fail("truncated shape records");
      StyleGroup& g = s.groups.back();
      if (r.ub(1) == 0) {
        const uint32_t flags = r.ub(5);
        if (flags == 0) break;  // end of shape
        const bool newStyles = flags & 0x10, hasLine = flags & 0x08, hasFill1 = flags & 0x04, hasFill0 = flags & 0x02,
                   moveTo = flags & 0x01;
        if (moveTo) {
          const int n = static_cast<int>(r.ub(5));
          x = r.sb(n);
          y = r.sb(n);
        }
        if (hasFill0) fill0 = static_cast<uint16_t>(r.ub(fillBits));
        if (hasFill1) fill1 = static_cast<uint16_t>(r.ub(fillBits));
        if (hasLine) line = static_cast<uint16_t>(r.ub(lineBits));
        if (newStyles) {
          r.align();
          s.groups.emplace_back();
          if (!spend(1) || !readStyles(r, version, s.groups.back())) return false;
          fillBits = static_cast<int>(r.ub(4));
          lineBits = static_cast<int>(r.ub(4));
          // The new group starts with no styles selected unless this record chose some.
          if (!hasFill0) fill0 = 0;
          if (!hasFill1) fill1 = 0;
          if (!hasLine) line = 0;
        }
        continue;
      }
      if (!spend(1)) return false;
      Edge e;
      e.x0 = x;
      e.y0 = y;
      const bool straight = r.ub(1);
      const int n = static_cast<int>(r.ub(4)) + 2;
      if (straight) {
        int32_t dx = 0, dy = 0;
        if (r.ub(1)) {
          dx = r.sb(n);
          dy = r.sb(n);
        } else if (r.ub(1)) {
          dy = r.sb(n);
        } else {
          dx = r.sb(n);
        }
        e.cx = x;
        e.cy = y;
        x += dx;
        y += dy;
      } else {
        e.cx = x + r.sb(n);
        e.cy = y + r.sb(n);
        x = e.cx + r.sb(n);
        y = e.cy + r.sb(n);
        e.curved = true;
      }
      e.x1 = x;
      e.y1 = y;
      // Indices beyond the group's arrays are treated as "no style".
      e.fill0 = fill0 <= g.fills.size() ? fill0 : 0;
      e.fill1 = fill1 <= g.fills.size() ? fill1 : 0;
      e.line = line <= g.lines.size() ? line : 0;
      if (e.fill0 || e.fill1 || e.line) g.edges.push_back(e);
    }
    if (movie_.dictionary.count(s.id)) return true;  // first definition wins
    movie_.dictionary[s.id] = {CharacterKind::Shape, static_cast<uint32_t>(movie_.shapes.size())};
    movie_.shapes.push_back(std::move(s));
    return true;
  }

  bool readPlace(BitReader& r, int tag, Frame& frame) {
    if (!spend(1)) return false;
    PlaceCommand c;
    if (tag == kPlaceObject) {
      c.character = r.u16();
      c.depth = r.u16();
      c.matrix = readMatrix(r);
      if (r.remaining() > 0) c.cxform = readCxform(r, false);
    } else {
      const uint8_t flags = r.u8();
      uint8_t flags2 = 0;
      if (tag == kPlaceObject3) flags2 = r.u8();
      c.depth = r.u16();
      c.move = flags & 0x01;
      if (flags2 & 0x08) r.skipString();  // class name
      if (flags & 0x02) c.character = r.u16();
      if (flags & 0x04) c.matrix = readMatrix(r);
      if (flags & 0x08) c.cxform = readCxform(r, true);
      if (flags & 0x10) c.ratio = r.u16();
      if (flags & 0x20) r.skipString();  // instance name
      if (flags & 0x40) c.clipDepth = r.u16();
      // Filters, blend modes and clip actions follow; the player draws without them.
    }
    if (r.failed()) return fail("truncated place tag");
    frame.commands.emplace_back(std::move(c));
    return true;
  }

  bool readSprite(BitReader& r) {
    Sprite sp;
    sp.id = r.u16();
    r.u16();  // frame count: the ShowFrame tags are what counts
    if (r.failed()) return fail("truncated sprite");
    if (!readTags(r, sp.timeline, /*inSprite=*/true)) return false;
    if (movie_.dictionary.count(sp.id)) return true;
    movie_.dictionary[sp.id] = {CharacterKind::Sprite, static_cast<uint32_t>(movie_.sprites.size())};
    movie_.sprites.push_back(std::move(sp));
    return true;
  }

  bool readTags(BitReader& r, Timeline& timeline, bool inSprite) {
    Frame pending;
    bool pendingUsed = false;
    while (r.remaining() > 0) {
      const uint16_t header = r.u16();
      const int code = header >> 6;
      uint32_t length = header & 0x3F;
      if (length == 0x3F) length = r.u32();
      if (r.failed() || length > r.remaining()) return fail(QStringLiteral("truncated tag %1").arg(code));
      BitReader body(r.current(), length);
      r.skip(length);
      if (code == kEnd) break;
      bool ok = true;
      switch (code) {
        case kShowFrame:
          if (!spend(1)) return false;
          timeline.frames.push_back(std::move(pending));
          pending = {};
          pendingUsed = false;
          break;
        case kSetBackgroundColor:
          if (!inSprite) movie_.background = readColor(body, false);
          break;
        case kDefineShape:
          if (!inSprite) ok = readShape(body, 1);
          break;
        case kDefineShape2:
          if (!inSprite) ok = readShape(body, 2);
          break;
        case kDefineShape3:
          if (!inSprite) ok = readShape(body, 3);
          break;
        case kDefineShape4:
          if (!inSprite) ok = readShape(body, 4);
          break;
        case kDefineSprite:
          // Sprites cannot define sprites; a nested definition is ignored.
          if (!inSprite) ok = readSprite(body);
          break;
        case kPlaceObject:
        case kPlaceObject2:
        case kPlaceObject3:
          ok = readPlace(body, code, pending);
          pendingUsed = true;
          break;
        case kRemoveObject:
        case kRemoveObject2: {
          if (!spend(1)) return false;
          RemoveCommand c;
          if (code == kRemoveObject) body.u16();
          c.depth = body.u16();
          if (body.failed()) return fail("truncated remove tag");
          pending.commands.emplace_back(c);
          pendingUsed = true;
          break;
        }
        default:
          break;  // not drawn by this player
      }
      if (!ok) return false;
    }
    // Display changes after the last ShowFrame still make a frame.
    if (pendingUsed || timeline.frames.empty()) timeline.frames.push_back(std::move(pending));
    return true;
  }
};

bool inflateBody(const uint8_t* src, size_t srcLen, size_t expected, QByteArray& out) {
  out.resize(static_cast<qsizetype>(expected));
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Bytef*>(src);
  zs.avail_in = static_cast<uInt>(srcLen);
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(expected);
  const int rc = inflate(&zs, Z_FINISH);
  const size_t produced = expected - zs.avail_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) return false;
  out.resize(static_cast<qsizetype>(produced));
  return true;
}

}  // namespace

bool readMovie(QByteArrayView bytes, Movie& out, QString* error, const ReaderLimits& limits) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() > limits.maxFileBytes) return fail("file too large");
  if (bytes.size() < 8) return fail("not an SWF file (too short)");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool compressed = data[0] == 'C';
  if ((data[0] != 'F' && data[0] != 'C') || data[1] != 'W' || data[2] != 'S') {
    if (data[0] == 'Z' && data[1] == 'W' && data[2] == 'S') return fail("LZMA-compressed SWF is not supported");
    return fail("not an SWF file (bad signature)");
  }
  out = Movie{};
  out.version = data[3];
  out.compressed = compressed;
  const uint32_t declared = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);

  QByteArray inflated;
  const uint8_t* body = data + 8;
  size_t bodyLen = static_cast<size_t>(bytes.size()) - 8;
  if (compressed) {
    if (declared < 8 || declared - 8 > static_cast<uint32_t>(limits.maxInflatedBytes))
      return fail("declared length out of range");
    if (!inflateBody(body, bodyLen, declared - 8, inflated)) return fail("corrupt compressed data");
    body = reinterpret_cast<const uint8_t*>(inflated.constData());
    bodyLen = static_cast<size_t>(inflated.size());
  } else if (declared >= 8 && declared - 8 < bodyLen) {
    bodyLen = declared - 8;  // ignore trailing bytes after the declared end
  }

  Parser parser(out, limits);
  if (!parser.run(body, bodyLen)) return fail(parser.error);
  return true;
}

}  // namespace swf
