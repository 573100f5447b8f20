// Glyph text and edit text drawn to pixels, in embedded fonts and in the system font.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "drawing.h"
#include "reader.h"

using namespace swftest;

namespace {

// A square glyph filling the em box above the baseline: (0, -em) to (em, 0), its inside
// on fill style 0 as font glyphs have it.
QByteArray squareGlyph(int em) {
  Bits g;
  g.ub(1, 4).ub(0, 4);
  g.ub(0, 1).ub(0, 1).ub(0, 1).ub(0, 1).ub(1, 1).ub(1, 1);  // fill0, move
  g.ub(20, 5).sb(0, 20).sb(0, 20).ub(1, 1);
  // counter-clockwise on screen so that the inside is on the left (fill0)
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(-em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(1, 1).sb(em, 16);
  g.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(-em, 16);
  g.ub(0, 6);
  return g.bytes();
}

QByteArray defineFont(uint16_t id) {
  const QByteArray glyph = squareGlyph(1024);
  return tag(10, Bits().u16(id).u16(2).raw(glyph).bytes());
}

// DefineFont2/3 with one glyph for "A" and layout (ascent 1024 units, advance 1.5 em).
QByteArray defineFont23(uint16_t id, int code, bool font3) {
  const int em = font3 ? 1024 * 20 : 1024;
  const QByteArray glyph = squareGlyph(em);
  Bits f;
  f.u16(id).u8(0x80 | 0x04).u8(0).u8(4).raw("Sq").raw("ua").u16(1);
  f.u16(4).u16(static_cast<uint16_t>(4 + glyph.size())).raw(glyph).u16(code);
  f.u16(static_cast<uint16_t>(em)).u16(0).u16(0).u16(static_cast<uint16_t>(em * 3 / 2));
  f.rect(1, 0, 0, 0, 0).u16(0);
  return tag(font3 ? 75 : 48, f.bytes());
}

// DefineText(2): glyph 0 twice at (x, y) twips, height `height`, advance `advance`.
QByteArray defineText(int version, uint16_t id, uint16_t font, int x, int y, int height, int advance, QRgb color) {
  Bits t;
  t.u16(id).rect(20, 0, 2000, 0, 2000).raw(matrix(1, 1, 0, 0)).u8(1).u8(16);
  t.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(font).rgb(qRed(color), qGreen(color), qBlue(color));
  if (version == 2) t.u8(255);
  t.u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(y)).u16(static_cast<uint16_t>(height)).u8(2);
  t.ub(0, 1).sb(advance, 16).ub(0, 1).sb(advance, 16);
  t.u8(0);
  return tag(version == 2 ? 33 : 11, t.bytes());
}

}  // namespace

TEST(SwfText, GlyphTextFromEachFontKind) {
  // Two 10 px squares (text height 200 twips) on the baseline at y = 15 px, from x = 5 px,
  // the second 15 px further on.
  const struct {
    const char* name;
    QByteArray tags;
  } cases[] = {
      {"DefineFont + DefineText", defineFont(3) + defineText(1, 4, 3, 100, 300, 200, 300, kGreen)},
      {"DefineFont2 + DefineText2", defineFont23(3, 'A', false) + defineText(2, 4, 3, 100, 300, 200, 300, kGreen)},
      {"DefineFont3 (20 times finer) + DefineText",
       defineFont23(3, 'A', true) + defineText(1, 4, 3, 100, 300, 200, 300, kGreen)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + c.tags + place(1, 4) + showFrame(), 800, 400), 40, 20);
    expectPixels(img, {{6, 6, kGreen},
                       {14, 14, kGreen},
                       {10, 4, kWhite},
                       {10, 16, kWhite},
                       {17, 10, kWhite},
                       {21, 6, kGreen},
                       {29, 14, kGreen},
                       {31, 10, kWhite}});
  }
}

TEST(SwfText, AdvancesPastTheIntRangeStopTheNextRecordAtItsEdge) {
  // Three advances of 2^30 - 1 twips carry the pen past 2^31 - 1 twips; the next record, which gives no x of its
  // own, starts where the pen stopped. Only the first glyph lies on the stage.
  constexpr int32_t kLongest = (1 << 30) - 1;
  Bits t;
  t.u16(4).rect(20, 0, 2000, 0, 2000).raw(matrix(1, 1, 0, 0)).u8(1).u8(31);
  t.u8(0x80 | 0x08 | 0x04 | 0x02 | 0x01).u16(3).rgb(qRed(kGreen), qGreen(kGreen), qBlue(kGreen));
  t.u16(100).u16(300).u16(200).u8(3);
  for (int i = 0; i < 3; ++i) t.ub(0, 1).sb(kLongest, 31);
  t.align().u8(0x80).u8(1).ub(0, 1).sb(kLongest, 31).align().u8(0);
  const QByteArray bytes =
      movie(background(255, 255, 255) + defineFont(3) + tag(11, t.bytes()) + place(1, 4) + showFrame(), 800, 400);
  swf::Movie m;
  QString error;
  ASSERT_TRUE(swf::readMovie(bytes, m, &error)) << error.toStdString();
  ASSERT_EQ(m.texts.size(), 1u);
  ASSERT_EQ(m.texts[0].runs.size(), 2u);
  EXPECT_EQ(m.texts[0].runs[1].x, INT32_MAX);
  expectPixels(draw(bytes, 40, 20), {{6, 6, kGreen}, {14, 14, kGreen}, {17, 10, kWhite}, {25, 10, kWhite}});
}

TEST(SwfText, EditTextInEmbeddedAndDeviceFonts) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  auto editText = [](uint16_t font, bool outlines, uint8_t align, const char* text) {
    Bits t;
    t.u16(6).rect(20, 0, 1200, 0, 600);
    t.u8(0x80 | 0x04 | 0x01 | 0x08).u8(0x20 | (outlines ? 0x01 : 0));
    t.u16(font).u16(200).rgba(0, 0, 255, 255);
    t.u8(align).u16(0).u16(0).u16(0).u16(0);
    t.raw(QByteArray("v", 2)).raw(QByteArray(text, qsizetype(strlen(text) + 1)));
    return tag(37, t.bytes());
  };
  {
    SCOPED_TRACE("embedded, centred");
    // "AA": two 10 px squares advancing 15 px each (30 px in all) centred in 60 - 4 px
    // after a 2 px gutter: from 15 to 45 px; their tops at the gutter (2 px).
    const QImage img = draw(movie(background(255, 255, 255) + defineFont23(3, 'A', false) + editText(3, true, 2, "AA") +
                                      place(1, 6) + showFrame(),
                                  1200, 600),
                            60, 30);
    expectPixels(img, {{16, 3, kBlue},
                       {24, 11, kBlue},
                       {27, 7, kWhite},
                       {31, 3, kBlue},
                       {39, 11, kBlue},
                       {14, 7, kWhite},
                       {41, 7, kWhite},
                       {30, 13, kWhite}});
  }
  {
    SCOPED_TRACE("device font");
    const QImage img =
        draw(movie(background(255, 255, 255) + editText(0, false, 0, "Hello") + place(1, 6) + showFrame(), 1200, 600),
             60, 30);
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 60; ++x) {
        const QRgb c = img.pixel(x, y);
        const bool ink = qBlue(c) > 200 && qRed(c) < 160;
        (ink && x >= 1 && x < 45 && y >= 1 && y < 16 ? inside : outside) += ink ? 1 : 0;
      }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
  }
}
TEST(SwfText, StaticTextInADeviceFontDrawsInTheSystemFont) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  // DefineFont with one glyph without outline, "H" by DefineFontInfo: Flash draws it in the system's sans-serif.
  // Twice, 20 px high, black, from x = 5 px on the baseline at y = 25 px of a 40 x 40 px movie.
  const QByteArray font = tag(10, Bits().u16(3).u16(2).u8(0).u8(0).bytes());
  const QByteArray info = tag(13, Bits().u16(3).u8(5).raw("_sans").u8(0).u8('H').bytes());
  const QByteArray text = defineText(1, 4, 3, 100, 500, 400, 300, qRgb(0, 0, 0));
  const QImage img =
      draw(movie(background(255, 255, 255) + font + info + text + place(1, 4) + showFrame(), 800, 800), 40, 40);
  int dark = 0, darkOutside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inText = x >= 4 && x < 36 && y >= 8 && y <= 26;
      if (qGray(img.pixel(x, y)) < 128) ++(inText ? dark : darkOutside);
    }
  EXPECT_GE(dark, 20) << "two H's of 20 px";
  EXPECT_EQ(darkOutside, 0);
}

TEST(SwfText, AnHtmlFieldTakesItsAlignmentColourAndSizeFromItsTags) {
  if (!QGuiApplication::instance()) {
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  // A 60 x 30 px field in a device font, black and left-aligned in its record, 12 px by default; its HTML asks for
  // red, right-aligned, 20 px.
  const char* html = "<p align=\"right\"><font face=\"Arial\" size=\"20\" color=\"#FF0000\">Hi</font></p>";
  Bits t;
  t.u16(6).rect(20, 0, 1200, 0, 600);
  t.u8(0x80 | 0x04).u8(0x20 | 0x02);
  t.rgba(0, 0, 0, 255);
  t.u8(0).u16(0).u16(0).u16(0).u16(0);
  t.raw(QByteArray("v", 2)).raw(QByteArray(html, qsizetype(strlen(html) + 1)));
  const QImage img =
      draw(movie(background(255, 255, 255) + tag(37, t.bytes()) + place(1, 6) + showFrame(), 1200, 600), 60, 30);
  int left = 0, right = 0, top = 30, bottom = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 150 && qGreen(c) < 100) {
        ++(x < 30 ? left : right);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  EXPECT_GT(right, 10) << "red text on the right";
  EXPECT_EQ(left, 0);
  EXPECT_GE(bottom - top, 11) << "taller than the 12 px the field gives";
}

namespace {

// DefineFont2 named "Sq" with `flags` (0x01 bold, 0x02 italic): a 1024-unit square glyph advancing
// 1024 units for each of `squares`, and a space advancing 512.
QByteArray squareFont(uint16_t id, uint8_t flags, const std::u32string& squares) {
  const QByteArray glyph = squareGlyph(1024), blank = Bits().ub(0, 4).ub(0, 4).ub(0, 6).bytes();
  const int n = static_cast<int>(squares.size()) + 1;
  Bits f;
  f.u16(id).u8(0x80 | 0x04 | flags).u8(0).u8(2).raw("Sq").u16(static_cast<uint16_t>(n));
  int offset = 2 * n + 2;
  for (int i = 0; i < n; ++i) {
    f.u16(static_cast<uint16_t>(offset));
    offset += static_cast<int>((i + 1 < n ? glyph : blank).size());
  }
  f.u16(static_cast<uint16_t>(offset));
  for (int i = 0; i < n; ++i) f.raw(i + 1 < n ? glyph : blank);
  for (char32_t c : squares) f.u16(static_cast<uint16_t>(c));
  f.u16(' ');
  f.u16(1024).u16(0).u16(0);
  for (int i = 0; i < n; ++i) f.u16(i + 1 < n ? 1024 : 512);
  for (int i = 0; i < n; ++i) f.rect(1, 0, 0, 0, 0);
  f.u16(0);
  return tag(48, f.bytes());
}

// DefineEditText of font 3 at 10 px, blue, in embedded outlines, `width` twips wide and 40 px high,
// wrapping over several lines; `html` reads the text as HTML.
QByteArray wrappingField(int width, const char* text, bool html = false) {
  Bits t;
  t.u16(6).rect(20, 0, width, 0, 800);
  t.u8(0x80 | 0x40 | 0x20 | 0x04 | 0x01 | 0x08).u8(0x20 | 0x01 | (html ? 0x02 : 0));
  t.u16(3).u16(200).rgba(0, 0, 255, 255);
  t.u8(0).u16(0).u16(0).u16(0).u16(0);
  t.raw(QByteArray("v", 2)).raw(QByteArray(text, qsizetype(strlen(text) + 1)));
  return tag(37, t.bytes());
}

}  // namespace

TEST(SwfText, EditTextWrapsWhereFlashWrapsAndHtmlPicksStyledFonts) {
  // Squares 10 px wide, spaces 5 px; the field's text starts after a 2 px gutter, its lines
  // 10 px apart. "AA AA AA" in a field whose room is exactly "AA AA" (45 px): the space after the
  // second word hangs past the edge and the word stays on the first line.
  const QByteArray regular = squareFont(3, 0, U"A"), bold = squareFont(4, 0x01, U"B"),
                   italic = squareFont(5, 0x02, U"C");
  const struct {
    const char* name;
    QByteArray tags;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"a word that fits stays",
       regular + wrappingField(900 + 80, "AA AA AA"),
       {{30, 6, kBlue}, {44, 6, kBlue}, {5, 16, kBlue}, {18, 16, kBlue}, {30, 16, kWhite}, {5, 26, kWhite}}},
      {"a word that does not fit goes",
       regular + wrappingField(880 + 80, "AA AA AA"),
       {{5, 6, kBlue}, {30, 6, kWhite}, {5, 16, kBlue}, {30, 16, kWhite}, {5, 26, kBlue}}},
      // B only in the bold font of the same name, C only in the italic one: the tags pick them.
      {"bold and italic from their fonts",
       regular + bold + italic + wrappingField(2000, "<p><b>B</b>A<i>C</i></p>", true),
       {{7, 6, kBlue}, {17, 6, kBlue}, {27, 6, kBlue}, {37, 6, kWhite}}},
      {"a style without its font keeps the field's",
       regular + wrappingField(2000, "<i>A</i>A", true),
       {{7, 6, kBlue}, {17, 6, kBlue}, {27, 6, kWhite}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = draw(movie(background(255, 255, 255) + c.tags + place(1, 6) + showFrame(), 2000, 800), 100, 40);
    expectPixels(img, c.probes);
  }
}
