// What draws in a movie source: gradients, the paints and styles of figures, and parts drawn of figures or imported
// from SVG drawings.
#include <algorithm>

#include "compiler_internal.h"
#include "geometry.h"
#include "svgimport.h"
#include "swfwriter.h"

namespace swfc::detail {

// gradient NAME linear X1 Y1 X2 Y2 STOPS... | radial CX CY R [focal FX FY] STOPS...
void Compiler::gradient(const QStringList& w) {
  const QString name = word(w, 1, "gradient name");
  const QString kind = word(w, 2, "linear or radial");
  qsizetype i = 3;
  GradientPaint g;
  if (kind == "linear") {
    const double x1 = number(word(w, i, "x1")), y1 = number(word(w, i + 1, "y1"));
    const double x2 = number(word(w, i + 2, "x2")), y2 = number(word(w, i + 3, "y2"));
    // The numbers are already in the part's own pixels, so the space transform is the identity.
    g = linearGradient({x1, y1}, {x2, y2}, QTransform());
    i += 4;
  } else if (kind == "radial") {
    const double cx = number(word(w, i, "cx")), cy = number(word(w, i + 1, "cy")), r = number(word(w, i + 2, "r"));
    i += 3;
    // Without "focal" the focal point is the centre, which gives radialGradient a distance of 0:
    // no turn, and focal stays 0.
    QPointF f(cx, cy);
    if (i < w.size() && w[i] == "focal") {
      f = QPointF(number(word(w, i + 1, "fx")), number(word(w, i + 2, "fy")));
      i += 3;
    }
    g = radialGradient({cx, cy}, r, f, QTransform());
  } else {
    raise(lineNo_, "a gradient is 'linear' or 'radial'");
  }
  for (; i < w.size(); ++i) {
    if (w[i] == "reflect") {
      g.spread = GradientPaint::Reflect;
    } else if (w[i] == "repeat") {
      g.spread = GradientPaint::Repeat;
    } else {
      const qsizetype colon = w[i].indexOf(u':');
      // Rejects both a missing colon and an empty offset. "0.5:#ff8800" has its colon at 3 and
      // splits into 0.5 and #ff8800.
      if (colon <= 0) raise(lineNo_, QStringLiteral("a stop is OFFSET:COLOUR, not '%1'").arg(w[i]));
      const double offset = number(w[i].left(colon));
      if (offset < 0 || offset > 1) raise(lineNo_, "stop offsets run from 0 to 1");
      g.stops.emplace_back(offset, color(w[i].mid(colon + 1)));
    }
  }
  // paint takes the first stop without looking, so an empty list must not get into gradients_.
  if (g.stops.empty()) raise(lineNo_, "a gradient needs stops");
  if (g.stops.size() > 15) raise(lineNo_, "at most 15 stops");
  gradients_[name] = g;
}

Paint Compiler::paint(const QString& w) {
  Paint p;
  if (w == "none") return p;
  // Gradient names come before colours, so a gradient called "red" hides the colour of that name
  // in later figures.
  if (gradients_.contains(w)) {
    p.kind = Paint::Gradient;
    p.gradient = gradients_.value(w);
    p.color = p.gradient.stops.front().second;
    return p;
  }
  p.kind = Paint::Solid;
  p.color = color(w);
  return p;
}

// fill PAINT, stroke COLOUR, width W, opacity A, cap ..., join ..., evenodd
void Compiler::styleWords(const QStringList& w, qsizetype i, Element& e) {
  // Opacity is gathered here and applied after the loop, so it covers fill and stroke wherever it
  // stands on the line. It multiplies: a colour with alpha 0.5 under opacity 0.5 ends at 0.25.
  double opacity = 1;
  for (; i < w.size(); ++i) {
    const QString& k = w[i];
    if (k == "fill") {
      e.fill = paint(word(w, ++i, "fill"));
    } else if (k == "stroke") {
      e.stroke = paint(word(w, ++i, "stroke colour"));
    } else if (k == "width") {
      e.strokeWidth = number(word(w, ++i, "stroke width"));
    } else if (k == "opacity") {
      opacity = std::clamp(number(word(w, ++i, "opacity")), 0.0, 1.0);
    } else if (k == "cap") {
      const QString c = word(w, ++i, "cap");
      e.cap = c == "round" ? Qt::RoundCap : c == "square" ? Qt::SquareCap : Qt::FlatCap;
    } else if (k == "join") {
      const QString j = word(w, ++i, "join");
      e.join = j == "round" ? Qt::RoundJoin : j == "bevel" ? Qt::BevelJoin : Qt::MiterJoin;
    } else if (k == "evenodd") {
      e.evenOdd = true;
    } else {
      raise(lineNo_, QStringLiteral("unknown style word '%1'").arg(k));
    }
  }
  // Both paints start as None, so a figure has to name at least one that is not "none".
  if (e.fill.kind == Paint::None && e.stroke.kind == Paint::None)
    raise(lineNo_, "nothing to draw: give a fill or a stroke");
  applyOpacity(e, opacity, opacity);
}

void Compiler::importSvgRef(const QString& ref, std::vector<Element>& out) {
  const QString text = unquote(ref);
  // Splits at the last '#', so a file name may hold one itself: "a#2.svg#arm" gives file "a#2.svg"
  // and id "arm". With no '#' the id is empty.
  const qsizetype hash = text.lastIndexOf(u'#');
  const QString file = hash >= 0 ? text.left(hash) : text;
  const QString id = hash >= 0 ? text.mid(hash + 1) : QString();
  QString err;
  if (!importSvgFile(resolvePath(file), id, out, &err)) raise(lineNo_, err);
}

void Compiler::part(const QStringList& w) {
  const QString name = word(w, 1, "part name");
  // Parts and clips share one set of names, because layers and "show" keys look both up in
  // characters_.
  if (characters_.contains(name)) raise(lineNo_, QStringLiteral("'%1' is defined twice").arg(name));
  std::vector<Element> elements;
  if (w.size() >= 4 && w[2] == "from") {
    importSvgRef(w[3], elements);
    if (w.size() > 4) raise(lineNo_, "unexpected words after the SVG reference");
  } else if (w.size() == 2) {
    for (auto& [ln, bw] : block()) {
      // Errors in a figure should name its own line; run moves on to the block's end afterwards
      // through blockEnd_.
      lineNo_ = ln;
      figure(bw, elements);
    }
  } else {
    raise(lineNo_, "usage: part NAME from \"FILE.svg#ID\"  or  part NAME ... end");
  }
  // Parts and clips draw their ids from one counter that starts at 1. encodeLayer passes 0 when a
  // layer's character has not changed, so 0 must not become an id.
  const uint16_t id = nextId_++;
  writeTag(tags_, kDefineShape4, defineShape4(id, elements));
  characters_[name] = {id, false};
}

void Compiler::figure(const QStringList& w, std::vector<Element>& out) {
  const QString& kind = w[0];
  Element e;
  qsizetype i = 1;
  // Reads the next word and steps i on. Variables declared in one statement are initialised from
  // left to right, so the numbers are taken in the order they are named.
  auto num = [&](const char* what) { return number(word(w, i++, what)); };
  if (kind == "svg") {
    // Imported elements go straight to out and skip styleWords, which would insist on a fill or a
    // stroke.
    importSvgRef(word(w, 1, "SVG reference"), out);
    return;
  } else if (kind == "path") {
    const QString d = word(w, i++, "path data");
    // Quotes keep path data with spaces together as one word.
    if (!isQuoted(d)) raise(lineNo_, "path data goes in quotes");
    QString err;
    if (!parsePathData(unquote(d), e.outline, &err)) raise(lineNo_, err);
  } else if (kind == "rect") {
    const double x = num("x"), y = num("y"), wd = num("width"), h = num("height");
    double r = 0;
    // The corner radius has to follow the height directly; anything else here is left for
    // styleWords, and r = 0 is passed on.
    if (i < w.size() && w[i] == "round") {
      ++i;
      r = num("corner radius");
    }
    e.outline = rectOutline(x, y, wd, h, r, r);
  } else if (kind == "circle") {
    const double cx = num("cx"), cy = num("cy"), r = num("r");
    e.outline = ellipseOutline(cx, cy, r, r);
  } else if (kind == "ellipse") {
    const double cx = num("cx"), cy = num("cy"), rx = num("rx"), ry = num("ry");
    e.outline = ellipseOutline(cx, cy, rx, ry);
  } else {
    raise(lineNo_, QStringLiteral("unknown figure '%1' (path, rect, circle, ellipse, svg)").arg(kind));
  }
  // i now stands on the first word after the figure's measurements.
  styleWords(w, i, e);
  out.push_back(std::move(e));
}

}  // namespace swfc::detail
