#include "text.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "render.h"

namespace swf {

namespace {

// Collects outlines into one style group with a solid fill per colour. Glyph outlines
// mark their inside with fill style 1 on either side; the loops they make are oriented
// by the side, so they fill with the non-zero rule (holes stay holes, overlaps join).
// A text holding more than `maxEdges` (what is left of the movie's edges) draws nothing: building stops there.
class OutlineBuilder {
 public:
  OutlineBuilder(uint16_t id, int version, size_t maxEdges) : maxEdges_(maxEdges) {
    shape_.id = id;
    shape_.version = version;
    shape_.windingRule = true;
    shape_.groups.emplace_back();
  }

  uint16_t fillFor(Rgba c) {
    auto& fills = group().fills;
    for (size_t i = 0; i < fills.size(); ++i)
      if (fills[i].color == c) return static_cast<uint16_t>(i + 1);
    FillStyle f;
    f.color = c;
    fills.push_back(f);
    return static_cast<uint16_t>(fills.size());
  }

  void addGlyph(const std::vector<Edge>& glyph, const QTransform& m, uint16_t fill) {
    if (over_ || group().edges.size() + glyph.size() > kMaxTextEdges) return;  // the glyphs that fit are drawn
    for (const Edge& e : glyph) {
      Edge o;
      map(m, e.x0, e.y0, o.x0, o.y0);
      map(m, e.cx, e.cy, o.cx, o.cy);
      map(m, e.x1, e.y1, o.x1, o.y1);
      o.curved = e.curved;
      o.fill0 = e.fill0 == 1 ? fill : 0;
      o.fill1 = e.fill1 == 1 ? fill : 0;
      if (o.fill0 || o.fill1) group().edges.push_back(o);
    }
    over_ = group().edges.size() > maxEdges_;
  }

  // A rectangle filled with `fill` and outlined with a one-pixel line of `line`.
  void addBox(const Rect& r, Rgba fill, Rgba line) {
    StyleGroup& g = group();
    FillStyle f;
    f.color = fill;
    g.fills.push_back(f);
    LineStyle l;
    l.width = 20;
    l.color = line;
    g.lines.push_back(l);
    const auto fi = static_cast<uint16_t>(g.fills.size()), li = static_cast<uint16_t>(g.lines.size());
    const int32_t xs[] = {r.xmin, r.xmax, r.xmax, r.xmin}, ys[] = {r.ymin, r.ymin, r.ymax, r.ymax};
    for (int i = 0; i < 4; ++i) {
      Edge e;
      e.x0 = e.cx = xs[i];
      e.y0 = e.cy = ys[i];
      e.x1 = xs[(i + 1) % 4];
      e.y1 = ys[(i + 1) % 4];
      e.fill1 = fi;
      e.line = li;
      g.edges.push_back(e);
    }
    over_ = g.edges.size() > maxEdges_;
  }

  // Outlines of a painter path (device text), converted to quadratic edges.
  void addPath(const QPainterPath& path, const QTransform& m, uint16_t fill) {
    if (over_) return;
    if (group().edges.size() + size_t(path.elementCount()) > kMaxTextEdges) {
      full_ = true;
      return;
    }
    QPointF start, pen;
    auto point = [&](QPointF p, int32_t& x, int32_t& y) { map(m, p.x(), p.y(), x, y); };
    auto line = [&](QPointF to) {
      Edge e;
      point(pen, e.x0, e.y0);
      e.cx = e.x0;
      e.cy = e.y0;
      point(to, e.x1, e.y1);
      e.fill1 = fill;
      if (e.x0 != e.x1 || e.y0 != e.y1) group().edges.push_back(e);
      pen = to;
    };
    auto quad = [&](QPointF c, QPointF to) {
      Edge e;
      point(pen, e.x0, e.y0);
      point(c, e.cx, e.cy);
      point(to, e.x1, e.y1);
      e.curved = true;
      e.fill1 = fill;
      group().edges.push_back(e);
      pen = to;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
      const QPainterPath::Element el = path.elementAt(i);
      if (el.isMoveTo()) {
        if (pen != start) line(start);
        start = pen = el;
      } else if (el.isLineTo()) {
        line(el);
      } else if (el.isCurveTo() && i + 2 < path.elementCount()) {
        // A cubic as two quadratics, split at its middle.
        const QPointF p0 = pen, c1 = el, c2 = path.elementAt(i + 1), p3 = path.elementAt(i + 2);
        const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2, ab = (a + b) / 2, bc = (b + c) / 2,
                      mid = (ab + bc) / 2;
        quad((3 * (a + ab) - p0 - mid) / 4, mid);
        quad((3 * (bc + c) - mid - p3) / 4, p3);
        i += 2;
      }
    }
    if (pen != start) line(start);
    over_ = group().edges.size() > maxEdges_;
  }

  // Whether an outline of the system's font was left out, the text holding as many edges as it may: those after
  // it are not even made.
  bool full() const { return full_ || over_; }

  // The outlines, or none when they passed the edges the text may have.
  Shape take() {
    if (over_) shape_.groups.clear();
    return std::move(shape_);
  }

 private:
  StyleGroup& group() { return shape_.groups.back(); }
  static void map(const QTransform& m, double x, double y, int32_t& ox, int32_t& oy) {
    const QPointF p = m.map(QPointF(x, y));
    ox = static_cast<int32_t>(std::lround(std::clamp(p.x(), -1e9, 1e9)));
    oy = static_cast<int32_t>(std::lround(std::clamp(p.y(), -1e9, 1e9)));
  }
  Shape shape_;
  size_t maxEdges_;
  bool full_ = false, over_ = false;
};

const Font* fontOf(const Movie& movie, uint16_t id) {
  const CharacterRef* ref = movie.find(id);
  return ref && ref->kind == CharacterKind::Font ? &movie.fonts[ref->index] : nullptr;
}

// ---- edit text

constexpr int kMaxEditChars = 10000;
constexpr double kGutter = 40;  // two pixels between the field's bounds and its text

// Where a face draws: advances and outlines in twips for one text height.
class Face {
 public:
  virtual ~Face() = default;
  virtual double advance(char32_t c) const = 0;
  virtual void draw(char32_t c, double x, double baseline, OutlineBuilder& out, uint16_t fill) const = 0;
  double ascent = 0, descent = 0;
};

class EmbeddedFace : public Face {
 public:
  EmbeddedFace(const Font& font, double height) : font_(font), scale_(height / font.emSize) {
    for (size_t i = 0; i < font.codes.size() && i < font.glyphs.size(); ++i) index_.emplace(font.codes[i], i);
    ascent = font.hasLayout ? font.ascent * scale_ : height * 0.9;
    descent = font.hasLayout ? font.descent * scale_ : height * 0.25;
  }
  double advance(char32_t c) const override {
    auto it = index_.find(c);
    if (it == index_.end()) return 0;
    if (it->second < font_.advances.size()) return font_.advances[it->second] * scale_;
    // Measured once a glyph: a field lays each character out several times, and a glyph may be huge.
    auto [known, fresh] = measured_.try_emplace(it->second, 0.0);
    if (fresh) {
      int32_t right = 0;
      for (const Edge& e : font_.glyphs[it->second]) right = std::max({right, e.x0, e.x1});
      known->second = right * scale_ + font_.emSize * scale_ * 0.05;
    }
    return known->second;
  }
  void draw(char32_t c, double x, double baseline, OutlineBuilder& out, uint16_t fill) const override {
    auto it = index_.find(c);
    if (it == index_.end()) return;
    out.addGlyph(font_.glyphs[it->second], QTransform(scale_, 0, 0, scale_, x, baseline), fill);
  }

 private:
  const Font& font_;
  double scale_;
  std::unordered_map<char32_t, size_t> index_;
  mutable std::unordered_map<size_t, double> measured_;  // advances of the glyphs without one in the font
};

class DeviceFace : public Face {
 public:
  // `style` (bit 0 bold, bit 1 italic) in place of the font's own when given.
  DeviceFace(const Font* font, double height, std::optional<uint8_t> style = {}) : scale_(height / kEm) {
    // Flash's three generic device fonts by their kind; any other by its name, as the system
    // finds it or its nearest match.
    QString family = QStringLiteral("sans-serif");
    if (font && font->name == "_serif") family = QStringLiteral("serif");
    if (font && font->name == "_typewriter") family = QStringLiteral("monospace");
    if (font && !font->name.empty() && font->name[0] != '_' && font->name.size() < 256)
      family = QString::fromUtf8(font->name.data(), static_cast<qsizetype>(font->name.size()));
    font_ = QFont(family);
    font_.setPixelSize(kEm);
    if (font) {
      font_.setBold(font->bold);
      font_.setItalic(font->italic);
    }
    if (style) {
      font_.setBold(*style & 1);
      font_.setItalic(*style & 2);
    }
    metrics_.emplace(font_);
    ascent = metrics_->ascent() * scale_;
    descent = metrics_->descent() * scale_;
  }
  double advance(char32_t c) const override {
    // Measured once a character: a field lays each one out several times.
    auto [known, fresh] = advances_.try_emplace(c, 0.0);
    if (fresh) known->second = metrics_->horizontalAdvance(QString::fromUcs4(&c, 1)) * scale_;
    return known->second;
  }
  void draw(char32_t c, double x, double baseline, OutlineBuilder& out, uint16_t fill) const override {
    drawAt(c, QTransform::fromTranslate(x, baseline), out, fill);
  }
  // One character with its origin mapped by `m`.
  void drawAt(char32_t c, const QTransform& m, OutlineBuilder& out, uint16_t fill) const {
    if (out.full()) return;  // its outline is not even made
    // Made once a character: the font engine runs the glyph's hinting program each time.
    auto [known, fresh] = outlines_.try_emplace(c);
    if (fresh) known->second.addText(0, 0, font_, QString::fromUcs4(&c, 1));
    out.addPath(known->second, QTransform(scale_, 0, 0, scale_, 0, 0) * m, fill);
  }

 private:
  static constexpr int kEm = 1024;
  double scale_;
  QFont font_;
  std::optional<QFontMetricsF> metrics_;
  mutable std::unordered_map<char32_t, QPainterPath> outlines_;
  mutable std::unordered_map<char32_t, double> advances_;
};

QString decodeText(const std::string& s, int version) {
  if (version >= 6) return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString decodeEntities(QString html);

// Characters with the style HTML gave each: bit 0 bold, bit 1 italic.
struct StyledChars {
  std::vector<char32_t> chars;
  std::vector<uint8_t> styles;
};

StyledChars styledOf(const QString& plain, uint8_t style = 0) {
  StyledChars out;
  for (char32_t c : plain.toUcs4()) {
    out.chars.push_back(c);
    out.styles.push_back(style);
  }
  return out;
}

// The text of an HTML field with each character's bold and italic from the <b> and <i>
// around it: paragraphs and breaks become line ends, other tags go, entities are decoded.
StyledChars styledFromHtml(const QString& html) {
  static const QRegularExpression piece(QStringLiteral("<\\s*(/?)\\s*(\\w*)[^>]*>|[^<]+|<"));
  StyledChars out;
  int bold = 0, italic = 0;
  for (auto it = piece.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (!m.captured(0).startsWith(u'<') || m.captured(0) == u"<") {
      StyledChars text = styledOf(decodeEntities(m.captured(0)), uint8_t((bold > 0) | (italic > 0) << 1));
      out.chars.insert(out.chars.end(), text.chars.begin(), text.chars.end());
      out.styles.insert(out.styles.end(), text.styles.begin(), text.styles.end());
      continue;
    }
    const QString name = m.captured(2).toLower();
    const int step = m.captured(1).isEmpty() ? 1 : -1;
    if (name == u"b") bold = std::max(0, bold + step);
    if (name == u"i") italic = std::max(0, italic + step);
    if (name == u"br" || (step < 0 && (name == u"p" || name == u"li"))) {
      out.chars.push_back(U'\n');
      out.styles.push_back(0);
    }
  }
  if (!out.chars.empty() && out.chars.back() == U'\n') {
    out.chars.pop_back();
    out.styles.pop_back();
  }
  return out;
}

QString decodeEntities(QString html) {
  html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
  html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
  html.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
  html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
  html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  return html;
}

// The look an HTML field's text asks for, as Flash authoring writes it: the first
// paragraph's alignment and the first font's colour and size (in pixels) apply to the
// whole field, which is drawn in one style.
void applyHtmlStyle(const QString& fullHtml, EditText& text) {
  const QString html = fullHtml.left(4096);  // the first tags are near the start
  static const QRegularExpression align(QStringLiteral("<p[^>]*\\salign\\s*=\\s*[\"']?(\\w+)"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression color(QStringLiteral("<font[^>]*\\scolor\\s*=\\s*[\"']?#([0-9a-f]{6})"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression size(QStringLiteral("<font[^>]*\\ssize\\s*=\\s*[\"']?(\\d{1,3})[\"'\\s>]"),
                                       QRegularExpression::CaseInsensitiveOption);
  if (const auto m = align.match(html); m.hasMatch()) {
    const QString a = m.captured(1).toLower();
    if (a == u"left") text.align = TextAlign::Left;
    if (a == u"right") text.align = TextAlign::Right;
    if (a == u"center") text.align = TextAlign::Center;
    if (a == u"justify") text.align = TextAlign::Justify;
  }
  if (const auto m = color.match(html); m.hasMatch()) {
    const uint32_t rgb = m.captured(1).toUInt(nullptr, 16);
    text.color = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                  text.color.a};
  }
  if (const auto m = size.match(html); m.hasMatch()) {
    const int px = m.captured(1).toInt();
    if (px > 0 && px <= 500) text.height = static_cast<uint16_t>(px * 20);
  }
}

}  // namespace

Shape textShape(const Text& text, const Movie& movie, size_t maxEdges) {
  OutlineBuilder out(text.id, 3, maxEdges);
  const QTransform textMatrix = toQTransform(text.matrix);
  for (const TextRun& run : text.runs) {
    const Font* font = fontOf(movie, run.fontId);
    if (!font) continue;
    const uint16_t fill = out.fillFor(run.color);
    const double scale = run.height / font->emSize;
    // A font without outlines is a device font: its characters are drawn in the system's.
    std::unique_ptr<DeviceFace> device;
    // Positions are in the text's own space, the way Flash-authored files use them.
    double x = run.x;
    for (const TextGlyph& g : run.glyphs) {
      if (g.index < font->glyphs.size() && !font->glyphs[g.index].empty()) {
        out.addGlyph(font->glyphs[g.index], QTransform(scale, 0, 0, scale, x, run.y) * textMatrix, fill);
      } else if (g.index < font->codes.size() && font->codes[g.index] > U' ' &&
                 qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (!device) device = std::make_unique<DeviceFace>(font, run.height);
        device->drawAt(font->codes[g.index], QTransform::fromTranslate(x, run.y) * textMatrix, out, fill);
      }
      x += g.advance;
    }
  }
  return out.take();
}

namespace {

// The font drawn for characters of `style` (bit 0 bold, bit 1 italic) in a field of `base`:
// the embedded font of the same name with that style, when the movie has one.
const Font* styledFont(const Movie& movie, const Font* base, uint8_t style) {
  const bool bold = style & 1, italic = style & 2;
  if (!base || (base->bold == bold && base->italic == italic)) return base;
  auto named = [](const std::string& name) { return std::string_view(name).substr(0, name.find('\0')); };
  for (const Font& f : movie.fonts)
    if (named(f.name) == named(base->name) && f.bold == bold && f.italic == italic && !f.glyphs.empty()) return &f;
  return nullptr;
}

// One face per style a field's characters use; a style without its own font is drawn in
// the field's (its glyphs are there), device text in the system font of that style.
class FieldFaces {
 public:
  // `used`: bit s set when some character has style s.
  FieldFaces(const EditText& text, const Movie& movie, unsigned used) {
    const Font* font = text.hasFont ? fontOf(movie, text.fontId) : nullptr;
    const bool embedded = text.useOutlines && font && !font->glyphs.empty();
    if (!embedded && !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    const uint8_t own = font ? uint8_t(font->bold | font->italic << 1) : 0;
    for (uint8_t style = 0; style < 4; ++style) {
      if (style != 0 && !(used & (1u << style))) continue;
      const uint8_t wanted = style | own;
      if (embedded) {
        const Font* f = style == 0 ? font : styledFont(movie, font, wanted);
        if (f) faces_[style] = std::make_unique<EmbeddedFace>(*f, text.height);
      } else {
        faces_[style] = std::make_unique<DeviceFace>(font, text.height, std::optional<uint8_t>(wanted));
      }
    }
  }
  bool empty() const { return !faces_[0]; }
  const Face& operator[](uint8_t style) const { return faces_[style & 3] ? *faces_[style & 3] : *faces_[0]; }

 private:
  std::unique_ptr<Face> faces_[4];
};

// Where the line from `i` ends in the paragraph ending at `paraEnd`: as many characters as
// fit, broken after a space when the field wraps. Spaces may hang past the right edge, so a
// word that fits stays on its line.
template <class Advance>
size_t lineEnd(const EditText& text, const StyledChars& styled, size_t i, size_t paraEnd, double room,
               Advance advance) {
  double w = 0;
  size_t end = i, lastBreak = 0;
  while (end < paraEnd) {
    const double a = advance(end);
    const bool space = styled.chars[end] == U' ';
    if (text.wordWrap && end > i && !space && w + a > room) break;
    w += a;
    ++end;
    if (space) lastBreak = end;
  }
  if (end < paraEnd && lastBreak > i) end = lastBreak;
  return end;
}

// Lays the field's characters out in lines, paragraph by paragraph, aligned, each character in
// the face of its style. Only the characters that can show are drawn: those of the lines that start within the
// field's height, and of those the ones within a line's height of its sides (a long line runs past them).
void layOutField(const EditText& text, const StyledChars& styled, const FieldFaces& faces, OutlineBuilder& out) {
  const Face& base = faces[0];
  const uint16_t fill = out.fillFor(text.color);
  const double left = text.bounds.xmin + kGutter + text.leftMargin;
  const double width = text.bounds.width() - 2 * kGutter - text.leftMargin - text.rightMargin;
  const double lineStep = base.ascent + base.descent + text.leading;
  const double reach = base.ascent + base.descent;  // how far a glyph may stand out of its advance
  const double shownFrom = text.bounds.xmin - reach, shownTo = text.bounds.xmax + reach;
  double baseline = text.bounds.ymin + kGutter + base.ascent;
  const size_t n = styled.chars.size();
  auto charAt = [&](size_t k) { return text.password ? U'*' : styled.chars[k]; };
  auto advance = [&](size_t k) { return faces[styled.styles[k]].advance(charAt(k)); };
  for (size_t start = 0; start <= n;) {
    size_t paraEnd = start;
    while (paraEnd < n && styled.chars[paraEnd] != U'\n') ++paraEnd;
    size_t i = start;
    bool first = true;
    do {
      const double indent = first ? text.indent : 0;
      const size_t end = lineEnd(text, styled, i, paraEnd, width - indent, advance);
      size_t shown = end;  // alignment leaves out the spaces a wrapped line ends with
      while (text.wordWrap && end < paraEnd && shown > i && styled.chars[shown - 1] == U' ') --shown;
      double lineWidth = 0;
      for (size_t k = i; k < shown; ++k) lineWidth += advance(k);
      double x = left + indent;
      if (text.align == TextAlign::Right) x += width - indent - lineWidth;
      if (text.align == TextAlign::Center) x += (width - indent - lineWidth) / 2;
      for (size_t k = i; k < end; ++k) {
        const double a = advance(k);
        if (x + a >= shownFrom && x <= shownTo) faces[styled.styles[k]].draw(charAt(k), x, baseline, out, fill);
        x += a;
      }
      i = end;
      first = false;
      baseline += lineStep;
      if (baseline - base.ascent > text.bounds.ymax) return;  // below the field
    } while (i < paraEnd);
    if (!text.multiline) return;
    start = paraEnd + 1;
  }
}

}  // namespace

Shape editTextShape(const EditText& field, const Movie& movie, size_t maxEdges) {
  OutlineBuilder out(field.id, 3, maxEdges);
  if (field.border) out.addBox(field.bounds, {255, 255, 255, 255}, {0, 0, 0, 255});
  QString s = decodeText(field.text, movie.version);
  EditText text = field;
  StyledChars styled;
  if (text.html) {
    applyHtmlStyle(s, text);
    styled = styledFromHtml(s);
  } else {
    styled = styledOf(s);
  }
  // Line ends of every kind as one.
  for (size_t k = 0; k < styled.chars.size(); ++k) {
    if (styled.chars[k] != U'\r') continue;
    const bool pair = k + 1 < styled.chars.size() && styled.chars[k + 1] == U'\n';
    styled.chars[k] = U'\n';
    if (pair) {
      styled.chars.erase(styled.chars.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      styled.styles.erase(styled.styles.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
  }
  if (styled.chars.size() > size_t(kMaxEditChars)) {
    styled.chars.resize(kMaxEditChars);
    styled.styles.resize(kMaxEditChars);
  }
  if (styled.chars.empty()) return out.take();
  unsigned used = 0;
  for (uint8_t style : styled.styles) used |= 1u << (style & 3);
  const FieldFaces faces(text, movie, used);
  if (faces.empty()) return out.take();
  layOutField(text, styled, faces, out);
  return out.take();
}

}  // namespace swf
