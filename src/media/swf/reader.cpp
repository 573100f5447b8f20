/*
 * Turns the bytes of an SWF file into a Movie. readMovie checks the 8-byte header, unpacks a zlib
 * or LZMA body and gives the plain bytes to a Parser, which reads the movie header and then walks
 * the tags. readTags cuts each tag into a reader of its own, and readTag either adds it to the
 * frame being built or, outside sprites, passes it to a definition reader that fills the movie's
 * lists. A false return ends the read at every level, and readMovie passes the parser's error on
 * to the caller.
 */
#include "reader.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "action_evaluator.h"
#include "reader_common.h"

namespace swf {

namespace {

using namespace detail;

// Reads one movie and is then done with: backgroundSet_ and the running action count carry over
// from tag to tag, in sprites as well as on the main timeline.
class Parser : public ParseContext {
 public:
  using ParseContext::ParseContext;

  bool run(const uint8_t* data, size_t size) {
    BitReader r(data, size);
    readRect(r, movie_.frameSize);
    const uint16_t rate = r.u16();
    // The rate is 8.8 fixed point: 0x0C00 / 256 is 12 frames a second. The frame count after it is
    // only recorded; the timeline's length comes from its tags.
    movie_.frameRate = rate / 256.0;
    movie_.headerFrameCount = r.u16();
    if (r.failed()) return fail("truncated header");
    return readTags(r, movie_.timeline, /*inSprite=*/false);
  }

 private:
  bool backgroundSet_ = false;  // the first SetBackgroundColor of a movie is the one that counts

  static ColorTransform readCxform(BitReader& r, bool withAlpha) {
    r.align();
    ColorTransform c;
    // The flag for the added terms comes before the one for the multipliers, yet the multiplier
    // values come first in the data. Both sets share the bit width n. A set that is absent, and
    // alpha when withAlpha is false, keeps the ColorTransform's defaults.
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

  bool readFill(BitReader& r, int shapeVersion, FillStyle& f) {
    // Colours carry an alpha byte from shape version 3 on. The same flag goes for solid fills and
    // gradient stops.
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
        // Spread, interpolation and stop count take 2 + 2 + 4 bits, one whole byte, so there are
        // at most 15 stops and the first ratio starts on a byte boundary.
        f.spread = spreadFrom(r.ub(2));
        f.linearRgb = r.ub(2) == 1;
        const int count = static_cast<int>(r.ub(4));
        if (!spend(count)) return false;
        f.stops.resize(count);
        for (auto& s : f.stops) {
          s.ratio = r.u8();
          s.color = readColor(r, alpha);
        }
        // Signed 8.8 fixed point, hence the cast before dividing: 0x0080 gives 0.5 and 0xFF80
        // gives -0.5. Only the focal type has this field.
        if (type == 0x13) f.focal = std::clamp(static_cast<int16_t>(r.u16()) / 256.0, -1.0, 1.0);
        break;
      }
      case 0x40:
      case 0x41:
      case 0x42:
      case 0x43:
        f.kind = FillKind::Bitmap;
        f.bitmapId = r.u16();
        // Bit 0 clips and bit 1 turns smoothing off: 0x41 is clipped and smoothed, 0x42 is
        // neither.
        f.clipped = type & 0x01;
        f.smoothed = !(type & 0x02);
        f.matrix = readMatrix(r);
        break;
      default:
        return fail(QStringLiteral("unknown fill type %1").arg(type));
    }
    // A short read is noticed once here, not after each field.
    return !r.failed() || fail("truncated fill style");
  }

  bool readStyles(BitReader& r, int shapeVersion, StyleGroup& g) {
    unsigned fillCount = r.u8();
    // From version 2 on, 0xFF means that a 16-bit count follows: FF 2C 01 is 300 fills. In version
    // 1 it is simply 255. The line count below works the same way.
    if (fillCount == 0xFF && shapeVersion >= 2) fillCount = r.u16();
    // Charged before the resize, as a few bytes can ask for 65535 entries.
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
        // Two bits can hold 3, which the enum casts must not see; it is taken as 2.
        l.startCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
        l.join = static_cast<Join>(std::min<uint32_t>(r.ub(2), 2));
        const bool hasFill = r.ub(1);
        const bool noH = r.ub(1);
        const bool noV = r.ub(1);
        // The line flags fill 16 bits in all, so those without a use must still be read to keep
        // the later ones in place.
        r.ub(1);  // pixel hinting
        r.ub(5);
        l.noClose = r.ub(1);
        l.endCap = static_cast<Cap>(std::min<uint32_t>(r.ub(2), 2));
        l.nonScaling = noH && noV;
        l.noHScale = noH;
        l.noVScale = noV;
        // The limit is in the data only for miter joins, in 8.8 fixed point. Reading it for
        // another join would shift all that follows.
        if (l.join == Join::Miter) l.miterLimit = r.u16() / 256.0;
        if (hasFill) {
          FillStyle f;
          if (!readFill(r, shapeVersion, f)) return false;
          // The line also keeps one plain colour beside its fill: the solid colour, or a
          // gradient's first stop. A bitmap fill has no stops and gets the default Rgba.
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
      // Read only to get past it to the flags.
      Rect edgeBounds;
      readRect(r, edgeBounds);
      const uint8_t flags = r.u8();
      s.windingRule = flags & 0x04;
    }
    s.groups.emplace_back();
    if (!readStyles(r, version, s.groups.back())) return false;
    EdgeSink sink;
    // Points the sink at the newest style group and reads the index widths that follow its styles,
    // so it must run right after readStyles. Adding a group may move the others in memory, which
    // leaves the sink's old edges pointer dangling until this runs again.
    auto select = [&](EdgeSink& k) {
      k.edges = &s.groups.back().edges;
      k.fillCount = s.groups.back().fills.size();
      k.lineCount = s.groups.back().lines.size();
      k.fillBits = static_cast<int>(r.ub(4));
      k.lineBits = static_cast<int>(r.ub(4));
    };
    select(sink);
    // Called when the edge data brings new styles. Edges from then on go into a fresh group, with
    // their indices counting within that group's own fills and lines.
    sink.newStyles = [&](EdgeSink& k) {
      r.align();
      s.groups.emplace_back();
      if (!spend(1) || !readStyles(r, version, s.groups.back())) return false;
      select(k);
      return true;
    };
    if (!readEdges(*this, r, sink)) return false;
    // The index registered is the size before the push, so the two must stay together. If define()
    // turns the id down, the shape is dropped and the read goes on. Sprites are stored the same
    // way.
    if (define(s.id, CharacterKind::Shape, movie_.shapes.size())) movie_.shapes.push_back(std::move(s));
    return true;
  }

  bool readPlace(BitReader& r, int tag, Frame& frame) {
    if (!spend(1)) return false;
    PlaceCommand c;
    if (tag == kPlaceObject) {
      c.character = r.u16();
      c.depth = r.u16();
      c.matrix = readMatrix(r);
      // The oldest place tag has no flags: a colour transform is there only if bytes are left
      // over.
      if (r.remaining() > 0) c.cxform = readCxform(r, false);
    } else {
      // Each flag bit says whether a field is present, and the fields come in the order read here,
      // not in the order of their bits. A field whose bit is off keeps the command's default.
      const uint8_t flags = r.u8();
      uint8_t flags2 = 0;
      if (tag == kPlaceObject3) flags2 = r.u8();
      c.depth = r.u16();
      c.move = flags & 0x01;
      // Unused, but it lies between the depth and the character id and has to be passed over.
      if (flags2 & 0x08) r.skipString();  // class name
      if (flags & 0x02) c.character = r.u16();
      if (flags & 0x04) c.matrix = readMatrix(r);
      if (flags & 0x08) c.cxform = readCxform(r, true);
      if (flags & 0x10) c.ratio = r.u16();
      if (flags & 0x20) c.name = r.string();
      if (flags & 0x40) c.clipDepth = r.u16();
      if (flags2 & 0x01) {
        c.filters.emplace();
        if (!readFilters(*this, r, *c.filters)) return false;
      }
      if (flags2 & 0x02) c.blend = toBlend(r.u8());
      if (flags2 & 0x04) r.u8();  // cache as bitmap: drawn the same either way
      if (flags2 & 0x20) c.visible = r.u8() != 0;
      if (flags2 & 0x40) c.opaqueBackground = readColor(r, true);
      // Clip actions may follow; they are not run.
    }
    if (r.failed()) return fail("truncated place tag");
    frame.commands.emplace_back(std::move(c));
    return true;
  }

  // Values 0, 1 and those above 14 all come out as Normal, so the cast only sees 2 to 14.
  static BlendMode toBlend(uint8_t v) { return v >= 2 && v <= 14 ? static_cast<BlendMode>(v) : BlendMode::Normal; }

  // BUTTONRECORDs up to the end flag; DefineButton2's carry a colour transform and may
  // carry filters and a blend mode.
  bool readButtonRecords(BitReader& r, bool second, Button& b) {
    for (;;) {
      const uint8_t flags = r.u8();
      // Checked before the zero test, so that running out of data is not taken for the end flag.
      if (r.failed()) return fail("truncated button");
      if (flags == 0) return true;
      if (!spend(1)) return false;
      ButtonRecord rec;
      // The low four bits are the button states that show this record. In DefineButton2 records,
      // 0x10 announces filters and 0x20 a blend mode.
      rec.states = flags & 0x0F;
      rec.character = r.u16();
      rec.depth = r.u16();
      rec.matrix = readMatrix(r);
      if (second) {
        rec.cxform = readCxform(r, true);
        if (flags & 0x10 && !readFilters(*this, r, rec.filters)) return false;
        if (flags & 0x20) rec.blend = toBlend(r.u8());
      }
      b.records.push_back(std::move(rec));
    }
  }

  bool readButton(BitReader& r, int tag) {
    Button b;
    b.id = r.u16();
    if (tag == kDefineButton) {
      if (!readButtonRecords(r, false, b)) return false;
      // The actions run when the button is released over it.
      ButtonAction a;
      a.conditions = ButtonAction::OverDownToOverUp;
      // A DefineButton has one action list, which takes up the rest of the tag after the records.
      a.actions = readActions(r.current(), r.remaining(), actionSteps_);
      if (!a.actions.empty()) b.actions.push_back(std::move(a));
    } else {
      r.u8();  // track as menu
      // The offset counts from its own first byte.
      const uint8_t* offsetAt = r.current();
      const size_t bytesFromOffset = r.remaining();
      const uint16_t offset = r.u16();
      if (!readButtonRecords(r, true, b)) return false;
      if (offset) {
        // A second reader, begun at the offset field, finds the actions wherever the record reader
        // stopped. An offset of 40 lands 38 bytes past the end of the two-byte field; 0 means
        // there are no actions.
        BitReader a(offsetAt, bytesFromOffset);
        a.skip(offset);
        for (int n = 0; n < 256 && !a.failed() && a.remaining() >= 4; ++n) {
          const uint16_t size = a.u16();
          ButtonAction action;
          action.conditions = a.u16();
          // The size counts its own two bytes and the two of the conditions: 20 leaves 16 bytes of
          // actions. The last entry has size 0 and takes all the rest. A size of 1 to 3, or one
          // past the end, does so too, and the skip then leaves nothing for another round.
          const size_t length = size >= 4 && size - 4u <= a.remaining() ? size - 4u : a.remaining();
          action.actions = readActions(a.current(), length, actionSteps_);
          if (!spend(1)) return false;
          b.actions.push_back(std::move(action));
          if (size == 0) break;
          a.skip(length);
        }
      }
    }
    // The first character to claim an id keeps it; a later button with the same id is read and
    // dropped without failing the movie.
    if (movie_.dictionary.count(b.id)) return true;
    movie_.dictionary[b.id] = {CharacterKind::Button, static_cast<uint32_t>(movie_.buttons.size())};
    movie_.buttons.push_back(std::move(b));
    return true;
  }

  // Gives every record of a button already read the same colour transform, replacing what it had.
  // It has no failure to report: a short tag, an unknown id or an id that is not a button's
  // changes nothing.
  void readButtonCxform(BitReader& r) {
    const uint16_t id = r.u16();
    const ColorTransform cx = readCxform(r, false);
    if (r.failed()) return;
    const CharacterRef* ref = movie_.find(id);
    if (!ref || ref->kind != CharacterKind::Button) return;
    for (ButtonRecord& rec : movie_.buttons[ref->index].records) rec.cxform = cx;
  }

  bool readSprite(BitReader& r) {
    Sprite sp;
    sp.id = r.u16();
    r.u16();  // frame count: the ShowFrame tags are what counts
    if (r.failed()) return fail("truncated sprite");
    // This calls back into readTags, but only one level deep, as definitions inside a sprite are
    // not read. The sprite gets its place in the dictionary only once its whole timeline has been
    // read.
    if (!readTags(r, sp.timeline, /*inSprite=*/true)) return false;
    if (define(sp.id, CharacterKind::Sprite, movie_.sprites.size())) movie_.sprites.push_back(std::move(sp));
    return true;
  }

  // The frame being built from the tags since the last ShowFrame, and whether any changed the display.
  struct PendingFrame {
    Frame frame;
    bool used = false;
  };

  bool readTags(BitReader& r, Timeline& timeline, bool inSprite) {
    PendingFrame pending;
    while (r.remaining() > 0) {
      const uint16_t header = r.u16();
      // The upper ten bits are the code and the lower six the length: 0x0243 is tag 9 with 3
      // bytes. A length of 0x3F means the real one follows in 32 bits.
      const int code = header >> 6;
      uint32_t length = header & 0x3F;
      if (length == 0x3F) length = r.u32();
      if (r.failed() || length > r.remaining()) return fail(QStringLiteral("truncated tag %1").arg(code));
      // The tag gets a reader over its own bytes, and r moves past them before it is read. A tag
      // reader that stops early therefore can't throw off the next tag.
      BitReader body(r.current(), length);
      r.skip(length);
      if (code == kEnd) break;
      if (!readTag(code, body, timeline, pending, inSprite)) return false;
    }
    // Display changes after the last ShowFrame still make a frame.
    if (pending.used || timeline.frames.empty()) timeline.frames.push_back(std::move(pending.frame));
    return true;
  }

  // A tag of a timeline; definitions count only outside sprites.
  bool readTag(int code, BitReader& body, Timeline& timeline, PendingFrame& pending, bool inSprite) {
    switch (code) {
      case kShowFrame:
        // A ShowFrame always makes a frame, even an empty one that only lets time pass.
        if (!spend(1)) return false;
        timeline.frames.push_back(std::move(pending.frame));
        // The frame was moved from, and used must go back to false, or the end of the tags would
        // add an extra frame.
        pending = {};
        return true;
      case kSetBackgroundColor:
        // The first one sets the colour for the whole movie; later ones are ignored.
        if (!inSprite && !backgroundSet_) {
          movie_.background = readColor(body, false);
          // A truncated colour does not count as the first, so a later tag may still set it.
          backgroundSet_ = !body.failed();
        }
        return true;
      case kDoAction:
        return readDoAction(body, pending);
      case kFrameLabel:
        readFrameLabel(body, timeline);
        return true;
      case kPlaceObject:
      case kPlaceObject2:
      case kPlaceObject3:
        pending.used = true;
        return readPlace(body, code, pending.frame);
      case kRemoveObject:
      case kRemoveObject2:
        pending.used = true;
        return readRemove(body, code, pending.frame);
      default:
        // Inside a sprite, a definition or unknown tag is skipped without error.
        return inSprite || readDefinition(code, body);
    }
  }

  bool readDoAction(BitReader& body, PendingFrame& pending) {
    auto actions = readActions(body.current(), body.remaining(), actionSteps_);
    if (!spend(static_cast<qsizetype>(actions.size()))) return false;
    for (auto& a : actions) pending.frame.actions.push_back(std::move(a));
    // Moving the elements out leaves the vector's size as it was, so empty() still tells whether
    // there were any.
    pending.used = pending.used || !actions.empty();
    return true;
  }

  void readFrameLabel(BitReader& body, Timeline& timeline) {
    std::string label;
    while (body.remaining() > 0 && body.current()[0] != 0) label += static_cast<char>(body.u8());
    // The label belongs to the frame being built, whose index is the number of frames finished:
    // after two ShowFrames it names frame 2. An empty label, or one spend() refuses, is left out
    // and the read continues.
    if (!label.empty() && spend(1))
      timeline.labels.emplace_back(std::move(label), static_cast<int>(timeline.frames.size()));
  }

  bool readRemove(BitReader& body, int code, Frame& frame) {
    if (!spend(1)) return false;
    RemoveCommand c;
    // The older tag names the character before the depth. The command goes by depth alone, so the
    // id is read and dropped.
    if (code == kRemoveObject) body.u16();
    c.depth = body.u16();
    if (body.failed()) return fail("truncated remove tag");
    frame.commands.emplace_back(c);
    return true;
  }

  // A character definition: what each tag defines, read by its own reader.
  bool readDefinition(int code, BitReader& body) {
    // The numbers passed on are format versions, by which one reader serves several tags. A false
    // from any of these ends the whole movie, while an unlisted tag is passed over.
    switch (code) {
      case kDefineButton:
      case kDefineButton2:
        return readButton(body, code);
      case kDefineButtonCxform:
        readButtonCxform(body);
        return true;
      case kDefineShape:
        return readShape(body, 1);
      case kDefineShape2:
        return readShape(body, 2);
      case kDefineShape3:
        return readShape(body, 3);
      case kDefineShape4:
        return readShape(body, 4);
      case kDefineSprite:
        // Sprites cannot define sprites: readTag reads no definition inside one.
        return readSprite(body);
      case kDefineBits:
      case kDefineBitsJpeg2:
      case kDefineBitsJpeg3:
      case kDefineBitsJpeg4:
      case kDefineBitsLossless:
      case kDefineBitsLossless2:
        return readBitmap(*this, body, code);
      case kJpegTables:
        return readJpegTables(*this, body);
      case kDefineMorphShape:
      case kDefineMorphShape2:
        return readMorphShape(*this, body, code == kDefineMorphShape ? 1 : 2);
      case kDefineFont:
      case kDefineFont2:
      case kDefineFont3:
        return readFont(*this, body, code);
      case kDefineFontInfo:
      case kDefineFontInfo2:
        return readFontInfo(*this, body, code);
      case kDefineText:
      case kDefineText2:
        return readText(*this, body, code == kDefineText ? 1 : 2);
      case kDefineEditText:
        return readEditText(*this, body);
      default:
        return true;  // not drawn by this player (font align zones and names among them)
    }
  }
};

// The body of a "ZWS" file: 5 LZMA property bytes, then the raw LZMA data, decoded into at
// most `expected` bytes.
bool lzmaBody(std::span<const uint8_t> stream, size_t expected, QByteArray& out) {
  // The caller makes sure that the 5 property bytes are there.
  const uint8_t* props = stream.data();
  const std::span<const uint8_t> src = stream.subspan(5);
  lzma_filter filters[2];
  filters[0].id = LZMA_FILTER_LZMA1;
  filters[0].options = nullptr;
  // This id marks the end of the filter chain for liblzma.
  filters[1].id = LZMA_VLI_UNKNOWN;
  filters[1].options = nullptr;
  if (lzma_properties_decode(&filters[0], nullptr, props, 5) != LZMA_OK) return false;
  // The dictionary never needs to be larger than the output; a file may declare up to
  // 4 GiB, which would otherwise be allocated.
  auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
  options->dict_size = std::clamp<uint32_t>(options->dict_size, LZMA_DICT_SIZE_MIN,
                                            static_cast<uint32_t>(std::max<size_t>(expected, LZMA_DICT_SIZE_MIN)));
  lzma_stream zs = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_decoder(&zs, filters);
  // The properties decoder allocated the options, and the stream decoder no longer needs them once
  // set up. Freeing them before init is checked covers both outcomes.
  free(filters[0].options);
  if (init != LZMA_OK) return false;
  // Sized in full before next_out is taken, since a later resize could move the buffer. The unused
  // tail is cut off at the end.
  out.resize(static_cast<qsizetype>(expected));
  zs.next_in = src.data();
  zs.avail_in = src.size();
  zs.next_out = reinterpret_cast<uint8_t*>(out.data());
  zs.avail_out = expected;
  lzma_ret rc = LZMA_OK;
  while (rc == LZMA_OK && zs.avail_out > 0 && zs.avail_in > 0) rc = lzma_code(&zs, LZMA_RUN);
  const size_t produced = expected - zs.avail_out;
  lzma_end(&zs);
  // LZMA_OK is a normal end here: the loop also stops when the output is full or the input used
  // up, with no end marker needed. Data that stops early is accepted with what it produced, and
  // the parser then decides whether that is enough.
  if (rc != LZMA_OK && rc != LZMA_STREAM_END && rc != LZMA_BUF_ERROR) return false;
  out.resize(static_cast<qsizetype>(produced));
  return true;
}

}  // namespace

// Failures up to the signature check leave out as it was; after that it is cleared, and a failed
// read may leave it partly filled. error may be null.
bool readMovie(QByteArrayView bytes, Movie& out, QString* error, const ReaderLimits& limits) {
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (bytes.size() > limits.maxFileBytes) return fail("file too large");
  if (bytes.size() < 8) return fail("not an SWF file (too short)");
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const bool zlib = data[0] == 'C', lzma = data[0] == 'Z', compressed = zlib || lzma;
  if ((data[0] != 'F' && !compressed) || data[1] != 'W' || data[2] != 'S')
    return fail("not an SWF file (bad signature)");
  out = Movie{};
  out.version = data[3];
  out.compressed = compressed;
  // Little-endian, and it counts the whole unpacked file with its 8 header bytes. The top byte is
  // widened to unsigned first, as shifting it by 24 as an int could reach the sign bit.
  const uint32_t declared = data[4] | (data[5] << 8) | (data[6] << 16) | (static_cast<uint32_t>(data[7]) << 24);

  QByteArray inflated;
  const uint8_t* body = data + 8;
  size_t bodyLen = static_cast<size_t>(bytes.size()) - 8;
  if (compressed) {
    // The test for 8 comes first because declared - 8 is unsigned and would wrap to a huge size.
    if (declared < 8 || declared - 8 > static_cast<uint32_t>(limits.maxInflatedBytes))
      return fail("declared length out of range");
    if (zlib && !inflateZlib({body, bodyLen}, declared - 8, inflated)) return fail("corrupt compressed data");
    // LZMA: UI32 compressed length, 5 property bytes, then the raw stream.
    if (lzma && (bodyLen < 9 || !lzmaBody({body + 4, bodyLen - 4}, declared - 8, inflated)))
      return fail("corrupt compressed data");
    // The parser reads straight out of inflated, which must stay alive and unchanged until run()
    // returns.
    body = reinterpret_cast<const uint8_t*>(inflated.constData());
    bodyLen = static_cast<size_t>(inflated.size());
  } else if (declared >= 8 && declared - 8 < bodyLen) {
    // A file of 120 bytes that declares 108 has a body of 100, not 112. A declared length below 8
    // or beyond the file is disregarded and all bytes are read.
    bodyLen = declared - 8;  // ignore trailing bytes after the declared end
  }

  Parser parser(out, limits);
  if (!parser.run(body, bodyLen)) return fail(parser.error);
  return true;
}

}  // namespace swf
