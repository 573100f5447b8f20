// Fonts, static text and edit text tags.
#include <QList>
#include <algorithm>
#include <cstdint>

#include "reader_common.h"
#include "text.h"

namespace swf::detail {

namespace {

Font* findFont(ParseContext& ctx, uint16_t id) {
  const CharacterRef* ref = ctx.movie_.find(id);
  if (!ref || ref->kind != CharacterKind::Font) return nullptr;
  return &ctx.movie_.fonts[ref->index];
}

// The edges drawing an edit text copies from its embedded font: each character's glyph's, as many as one text
// draws at most. Counted against the movie's items as a static text's glyphs are. A field drawn in the system's
// font counts each character (each byte of its text, at least one a character) as kDeviceGlyphEdges.
qsizetype fieldGlyphEdges(ParseContext& ctx, const EditText& t) {
  if (t.text.empty()) return 0;
  const Font* font = t.hasFont ? findFont(ctx, t.fontId) : nullptr;
  if (!t.useOutlines || !font || font->glyphs.empty())
    return static_cast<qsizetype>(std::min(t.text.size(), kMaxTextEdges / kDeviceGlyphEdges) * kDeviceGlyphEdges);
  auto [known, fresh] = ctx.glyphEdges.try_emplace(t.fontId);
  std::unordered_map<char32_t, size_t>& edges = known->second;
  if (fresh)  // the first glyph of a code is the one drawn
    for (size_t i = 0; i < font->codes.size() && i < font->glyphs.size(); ++i)
      edges.emplace(font->codes[i], font->glyphs[i].size());
  const auto size = static_cast<qsizetype>(t.text.size());
  const QString text =
      ctx.movie_.version >= 6 ? QString::fromUtf8(t.text.data(), size) : QString::fromLatin1(t.text.data(), size);
  size_t total = 0;
  for (const char32_t c : text.toUcs4()) {
    const auto it = edges.find(c);
    if (it != edges.end()) total += it->second;
    if (total >= kMaxTextEdges) return static_cast<qsizetype>(kMaxTextEdges);
  }
  return static_cast<qsizetype>(total);
}

// One glyph SHAPE from `r`'s position; the glyph's single fill is style 1.
bool readGlyph(ParseContext& ctx, BitReader r, std::vector<Edge>& edges) {
  EdgeSink sink;
  sink.fillBits = static_cast<int>(r.ub(4));
  sink.lineBits = static_cast<int>(r.ub(4));
  sink.fillCount = 1;
  sink.edges = &edges;
  return readEdges(ctx, r, sink);
}

// The glyph shapes at `offsets` into `table`; an offset past its end leaves that glyph empty.
bool readGlyphs(ParseContext& ctx, const uint8_t* table, size_t tableSize, const std::vector<uint32_t>& offsets,
                std::vector<std::vector<Edge>>& glyphs) {
  glyphs.resize(offsets.size());
  for (size_t i = 0; i < offsets.size(); ++i)
    if (offsets[i] < tableSize && !readGlyph(ctx, BitReader(table + offsets[i], tableSize - offsets[i]), glyphs[i]))
      return false;
  return true;
}

// DefineFont: the offset table, whose first offset tells how many glyphs there are, then the glyphs. Offsets count
// from the start of the offset table.
bool readGlyphFont(ParseContext& ctx, BitReader& r, Font& f) {
  const uint8_t* table = r.current();
  const size_t tableSize = r.remaining();
  const uint32_t first = r.u16();
  const uint32_t count = first / 2;
  if (!ctx.spend(count)) return false;
  std::vector<uint32_t> offsets{first};
  for (uint32_t i = 1; i < count; ++i) offsets.push_back(r.u16());
  return readGlyphs(ctx, table, tableSize, offsets, f.glyphs);
}

// The code table of DefineFont2 and 3 and, with flag 0x80, the layout after it.
void readCodesAndLayout(BitReader& c, uint32_t count, uint8_t flags, Font& f) {
  const bool wideCodes = flags & 0x04;
  for (uint32_t i = 0; i < count; ++i) f.codes.push_back(wideCodes ? c.u16() : c.u8());
  if (flags & 0x80) {
    f.hasLayout = true;
    f.ascent = c.u16();
    f.descent = c.u16();
    f.leading = static_cast<int16_t>(c.u16());
    for (uint32_t i = 0; i < count; ++i) f.advances.push_back(static_cast<int16_t>(c.u16()));
    // Bounds and kerning follow; the layout here does not use them.
  }
  if (c.failed()) {  // glyphs without codes or layout still draw static text
    f.codes.clear();
    f.advances.clear();
    f.hasLayout = false;
  }
}

// DefineFont2 and 3: flags and name, then the offset table, the glyphs and the code table. Offsets count from the
// start of the offset table.
bool readFullFont(ParseContext& ctx, BitReader& r, int code, Font& f) {
  const uint8_t flags = r.u8();
  f.italic = flags & 0x02;
  f.bold = flags & 0x01;
  const bool wideOffsets = flags & 0x08;
  r.u8();  // language
  const uint8_t nameLen = r.u8();
  for (int i = 0; i < nameLen; ++i) f.name.push_back(static_cast<char>(r.u8()));
  const uint32_t count = r.u16();
  if (!ctx.spend(count)) return false;
  const uint8_t* t = r.current();
  const size_t ts = r.remaining();
  BitReader o(t, ts);
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count; ++i) offsets.push_back(wideOffsets ? o.u32() : o.u16());
  const uint32_t codeTableOffset = count ? (wideOffsets ? o.u32() : o.u16()) : 0;
  if (o.failed()) return ctx.fail("truncated font");
  if (code == kDefineFont3) f.emSize = 1024 * 20;
  if (!readGlyphs(ctx, t, ts, offsets, f.glyphs)) return false;
  BitReader c(t, ts);
  c.skip(codeTableOffset);
  readCodesAndLayout(c, count, flags, f);
  return true;
}

}  // namespace

bool readFont(ParseContext& ctx, BitReader& r, int code) {
  Font f;
  f.id = r.u16();
  if (!(code == kDefineFont ? readGlyphFont(ctx, r, f) : readFullFont(ctx, r, code, f))) return false;
  if (r.failed()) return ctx.fail("truncated font");
  Movie& m = ctx.movie_;
  if (ctx.define(f.id, CharacterKind::Font, m.fonts.size())) m.fonts.push_back(std::move(f));
  return true;
}

bool readFontInfo(ParseContext& ctx, BitReader& r, int code) {
  const uint16_t id = r.u16();
  Font* f = findFont(ctx, id);
  if (!f) return true;
  ctx.glyphEdges.erase(id);
  const uint8_t nameLen = r.u8();
  std::string name;
  for (int i = 0; i < nameLen; ++i) name.push_back(static_cast<char>(r.u8()));
  const uint8_t flags = r.u8();
  if (code == kDefineFontInfo2) r.u8();  // language
  if (r.failed()) return ctx.fail("truncated font info");
  f->name = name;
  f->italic = flags & 0x04;
  f->bold = flags & 0x02;
  f->codes.clear();
  for (size_t i = 0; i < f->glyphs.size() && r.remaining() > 0; ++i)
    f->codes.push_back(flags & 0x01 ? r.u16() : r.u8());
  return true;
}

bool readText(ParseContext& ctx, BitReader& r, int version) {
  Text t;
  t.id = r.u16();
  readRect(r, t.bounds);
  t.matrix = readMatrix(r);
  const int glyphBits = r.u8();
  const int advanceBits = r.u8();
  if (glyphBits > 32 || advanceBits > 32) return ctx.fail("bad text record widths");
  TextRun state;
  for (;;) {
    const uint8_t flags = r.u8();
    if (r.failed()) return ctx.fail("truncated text");
    if (flags == 0) break;
    TextRun run;
    run.fontId = state.fontId;
    run.color = state.color;
    run.height = state.height;
    run.x = state.x;
    run.y = state.y;
    if (flags & 0x08) run.fontId = r.u16();
    if (flags & 0x04) run.color = readColor(r, version == 2);
    if (flags & 0x01) run.x = static_cast<int16_t>(r.u16());
    if (flags & 0x02) run.y = static_cast<int16_t>(r.u16());
    if (flags & 0x08) run.height = r.u16();
    const int count = r.u8();
    // Every glyph drawn copies its outline: count the edges against the budget.
    const Font* font = findFont(ctx, run.fontId);
    qsizetype cost = count;
    run.glyphs.resize(count);
    // The pen moves by the advances; a damaged record's may add up past 32 bits.
    int64_t x = run.x;
    for (auto& g : run.glyphs) {
      g.index = r.ub(glyphBits);
      g.advance = r.sb(advanceBits);
      x = std::clamp<int64_t>(x + g.advance, INT32_MIN, INT32_MAX);
      if (font && g.index < font->glyphs.size()) cost += static_cast<qsizetype>(font->glyphs[g.index].size());
    }
    r.align();
    if (r.failed()) return ctx.fail("truncated text record");
    if (!ctx.spend(cost)) return false;
    state = run;
    state.x = static_cast<int32_t>(x);
    state.glyphs.clear();
    t.runs.push_back(std::move(run));
  }
  Movie& m = ctx.movie_;
  if (ctx.define(t.id, CharacterKind::Text, m.texts.size())) m.texts.push_back(std::move(t));
  return true;
}

bool readEditText(ParseContext& ctx, BitReader& r) {
  EditText t;
  t.id = r.u16();
  readRect(r, t.bounds);
  const uint8_t f1 = r.u8(), f2 = r.u8();
  const bool hasText = f1 & 0x80, hasColor = f1 & 0x04, hasMaxLength = f1 & 0x02, hasFont = f1 & 0x01;
  const bool hasFontClass = f2 & 0x80, hasLayout = f2 & 0x20;
  t.wordWrap = f1 & 0x40;
  t.multiline = f1 & 0x20;
  t.password = f1 & 0x10;
  t.border = f2 & 0x08;
  t.html = f2 & 0x02;
  t.useOutlines = f2 & 0x01;
  t.hasFont = hasFont;
  if (hasFont) t.fontId = r.u16();
  if (hasFontClass) r.skipString();
  if (hasFont || hasFontClass) t.height = r.u16();
  if (hasColor) t.color = readColor(r, true);
  if (hasMaxLength) r.u16();
  if (hasLayout) {
    t.align = static_cast<TextAlign>(std::min<uint8_t>(r.u8(), 3));
    t.leftMargin = r.u16();
    t.rightMargin = r.u16();
    t.indent = r.u16();
    t.leading = static_cast<int16_t>(r.u16());
  }
  r.skipString();  // variable name
  if (hasText) t.text = r.string();
  if (r.failed()) return ctx.fail("truncated edit text");
  if (!ctx.spend(1 + static_cast<qsizetype>(t.text.size()) + fieldGlyphEdges(ctx, t))) return false;
  Movie& m = ctx.movie_;
  if (ctx.define(t.id, CharacterKind::EditText, m.editTexts.size())) m.editTexts.push_back(std::move(t));
  return true;
}

}  // namespace swf::detail
