/*
 * Turns SVG text into drawable elements with an outline, paints and stroke settings. The text is
 * first read into a tree of nodes with an index by id; then the wanted node is found, the styles
 * and transforms of its ancestors are gathered from the root down, and its subtree is walked depth
 * first, adding an element for each figure that has a fill or a stroke. Gradients are looked up
 * through the index during the walk, so the whole tree must be read before. Once a path, a paint
 * or the nesting depth is refused, a message is stored and the import ends.
 */
#include "svgimport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

namespace swfc {

namespace {

// A node owns its children and points back to its parent. Nodes live on the heap, so pointers to
// them stay valid while the child lists grow.
struct Node {
  QString name;
  QHash<QString, QString> attrs;  // style="..." entries override attributes
  std::vector<std::unique_ptr<Node>> children;
  Node* parent = nullptr;
  QString text;

  QString attr(const QString& key, const QString& fallback = {}) const { return attrs.value(key, fallback); }
};

// The initial values apply where no node on the way down sets anything. It is passed by value down
// the tree, so what a node sets reaches its children but not its siblings.
struct Style {
  QString fill = "black";
  QString stroke = "none";
  double strokeWidth = 1;
  double fillOpacity = 1, strokeOpacity = 1, opacity = 1;
  bool evenOdd = false;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  double miterLimit = 4;
  QString fillColorName;  // for currentColor
};

// Gives the fallback for empty text, for other units such as "2em" and for inf or nan, so the
// result is finite whenever the fallback is.
double toNumber(const QString& s, double fallback = 0) {
  bool ok = false;
  QString t = s.trimmed();
  if (t.endsWith(u"px")) t.chop(2);
  const double v = t.toDouble(&ok);
  return ok && std::isfinite(v) ? v : fallback;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A length that may be a fraction ("0.5") or a percentage ("50%").
double toFraction(const QString& s, double fallback) {
  QString t = s.trimmed();
  if (t.isEmpty()) return fallback;
  if (t.endsWith(u'%')) {
    t.chop(1);
    // The fallback is scaled up so that the division brings it back: bad text before the % with a
    // fallback of 0.5 gives 50 / 100 = 0.5.
    return toNumber(t, fallback * 100) / 100.0;
  }
  return toNumber(t, fallback);
}

// Only known names followed by brackets are read; other text is skipped. out is written on success
// only, so a known name with the wrong count of numbers leaves the caller's value as it was.
bool parseTransform(const QString& text, QTransform& out) {
  static const QRegularExpression item(R"((matrix|translate|scale|rotate|skewX|skewY)\s*\(([^)]*)\))");
  static const QRegularExpression sep(R"([\s,]+)");
  // With "translate(10 0) scale(2)" the point (1,1) becomes (2,2) and then (12,2).
  QTransform total;
  auto it = item.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const QStringList parts = m.captured(2).trimmed().split(sep, Qt::SkipEmptyParts);
    std::vector<double> v;
    for (const QString& p : parts) v.push_back(toNumber(p));
    const QString op = m.captured(1);
    QTransform t;
    if (op == "matrix" && v.size() == 6) {
      t = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
    } else if (op == "translate" && !v.empty()) {
      t.translate(v[0], v.size() > 1 ? v[1] : 0);
    } else if (op == "scale" && !v.empty()) {
      t.scale(v[0], v.size() > 1 ? v[1] : v[0]);
    } else if (op == "rotate" && !v.empty()) {
      if (v.size() >= 3) {
        // QTransform puts each new step in front of those already there, so points are first moved
        // with the centre to the origin, then rotated, then moved back.
        t.translate(v[1], v[2]);
        t.rotate(v[0]);
        t.translate(-v[1], -v[2]);
      } else {
        t.rotate(v[0]);
      }
    } else if (op == "skewX" && !v.empty()) {
      t.shear(std::tan(v[0] * M_PI / 180), 0);
    } else if (op == "skewY" && !v.empty()) {
      t.shear(0, std::tan(v[0] * M_PI / 180));
    } else {
      return false;
    }
    // "A B" applies B to the points first, then A.
    total = t * total;
  }
  out = total;
  return true;
}

std::vector<double> numberList(const QString& s) {
  static const QRegularExpression sep(R"([\s,]+)");
  std::vector<double> v;
  for (const QString& p : s.trimmed().split(sep, Qt::SkipEmptyParts)) v.push_back(toNumber(p));
  return v;
}

class Importer {
 public:
  std::unique_ptr<Node> root;
  QHash<QString, Node*> byId;
  QString error;

  // Walks the text once while current holds the innermost open element; an end tag steps back to
  // its parent. Of several nodes with the same id the last one stays in the index.
  bool parse(const QByteArray& text) {
    QXmlStreamReader xml(text);
    Node* current = nullptr;
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement()) {
        auto node = std::make_unique<Node>();
        node->name = xml.name().toString();
        for (const auto& a : xml.attributes()) node->attrs.insert(a.qualifiedName().toString(), a.value().toString());
        const QString style = node->attrs.value("style");
        // Runs after the attributes went in, so a style entry replaces the attribute of that name.
        // Only the first colon splits, and an entry with no name before it is dropped.
        for (const QString& decl : style.split(u';', Qt::SkipEmptyParts)) {
          const qsizetype colon = decl.indexOf(u':');
          if (colon > 0) node->attrs.insert(decl.left(colon).trimmed(), decl.mid(colon + 1).trimmed());
        }
        Node* raw = node.get();
        if (node->attrs.contains("id")) byId.insert(node->attrs.value("id"), raw);
        if (current) {
          raw->parent = current;
          current->children.push_back(std::move(node));
        } else if (!root) {
          root = std::move(node);
        }
        current = raw;
      } else if (xml.isEndElement()) {
        if (current) current = current->parent;
      } else if (xml.isCharacters() && current) {
        current->text += xml.text();
      }
    }
    if (xml.hasError()) {
      error = QStringLiteral("SVG: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
      return false;
    }
    if (!root || root->name != "svg") {
      error = "SVG: no <svg> element";
      return false;
    }
    return true;
  }

  // Writes only what the node sets, so the rest stays as inherited. Calls must go from the root
  // down, each on the parent's result; opacity multiplies, so 0.5 inside 0.5 gives 0.25.
  static void applyStyle(const Node& n, Style& s) {
    auto has = [&](const char* k) { return n.attrs.contains(QString::fromLatin1(k)); };
    if (has("fill")) s.fill = n.attr("fill").trimmed();
    if (has("stroke")) s.stroke = n.attr("stroke").trimmed();
    if (has("stroke-width")) s.strokeWidth = toNumber(n.attr("stroke-width"), 1);
    if (has("fill-opacity")) s.fillOpacity = clamp01(toNumber(n.attr("fill-opacity"), 1));
    if (has("stroke-opacity")) s.strokeOpacity = clamp01(toNumber(n.attr("stroke-opacity"), 1));
    // Group opacity is approximated by passing it down to every child's colours.
    if (has("opacity")) s.opacity *= clamp01(toNumber(n.attr("opacity"), 1));
    if (has("fill-rule")) s.evenOdd = n.attr("fill-rule").trimmed() == "evenodd";
    if (has("color")) s.fillColorName = n.attr("color").trimmed();
    if (has("stroke-linecap")) {
      const QString c = n.attr("stroke-linecap").trimmed();
      s.cap = c == "round" ? Qt::RoundCap : c == "square" ? Qt::SquareCap : Qt::FlatCap;
    }
    if (has("stroke-linejoin")) {
      const QString j = n.attr("stroke-linejoin").trimmed();
      s.join = j == "round" ? Qt::RoundJoin : j == "bevel" ? Qt::BevelJoin : Qt::MiterJoin;
    }
    if (has("stroke-miterlimit")) s.miterLimit = toNumber(n.attr("stroke-miterlimit"), 4);
  }

  static QTransform localTransform(const Node& n) {
    QTransform t;
    if (n.attrs.contains("transform")) parseTransform(n.attr("transform"), t);
    return t;
  }

  // Follows xlink:href / href to find a gradient attribute or its stops.
  const Node* referenced(const Node* g) const {
    QString href = g->attr("xlink:href", g->attr("href"));
    if (!href.startsWith(u'#')) return nullptr;
    return byId.value(href.mid(1), nullptr);
  }
  // The nearest gradient in the chain of references that has the attribute wins. The walk visits
  // eight gradients at most, so a ring of references can't loop forever.
  QString gradAttr(const Node* g, const QString& key) const {
    for (int hops = 0; g && hops < 8; ++hops, g = referenced(g))
      if (g->attrs.contains(key)) return g->attr(key);
    return {};
  }
  // Stops come whole from the first gradient in the chain that has any; those of several gradients
  // aren't mixed.
  const Node* gradStops(const Node* g) const {
    for (int hops = 0; g && hops < 8; ++hops, g = referenced(g))
      for (const auto& c : g->children)
        if (c->name == "stop") return g;
    return nullptr;
  }

  // bbox is the figure's box in its own coordinates, before ctm. False means an unknown colour or
  // a reference that doesn't lead to a gradient, with error set.
  bool paintFrom(const QString& value, const Style& s, const QRectF& bbox, const QTransform& ctm, Paint& out) {
    QString v = value.trimmed();
    if (v.isEmpty() || v == "none" || v == "transparent") {
      out.kind = Paint::None;
      return true;
    }
    if (v == "currentColor") v = s.fillColorName.isEmpty() ? "black" : s.fillColorName;
    if (v.startsWith("url(")) {
      static const QRegularExpression ref(R"(url\(\s*['"]?#([^)'"]+)['"]?\s*\))");
      const auto m = ref.match(v);
      const Node* g = m.hasMatch() ? byId.value(m.captured(1), nullptr) : nullptr;
      if (!g || (g->name != "linearGradient" && g->name != "radialGradient")) {
        error = QStringLiteral("SVG: unknown paint server %1").arg(v);
        return false;
      }
      return gradient(g, bbox, ctm, out);
    }
    out.kind = Paint::Solid;
    if (!parseColor(v, out.color)) {
      error = QStringLiteral("SVG: unknown colour '%1'").arg(v);
      return false;
    }
    return true;
  }

  bool gradient(const Node* g, const QRectF& bbox, const QTransform& ctm, Paint& out) {
    const bool userSpace = gradAttr(g, "gradientUnits") == "userSpaceOnUse";
    QTransform space;
    // Maps the unit square onto the box: with a box at (10,20) of 100 by 50, (0.5,0.5) becomes
    // (60,45).
    if (!userSpace) space = QTransform(bbox.width(), 0, 0, bbox.height(), bbox.x(), bbox.y());
    QTransform gt;
    const QString gts = gradAttr(g, "gradientTransform");
    if (!gts.isEmpty()) parseTransform(gts, gt);
    // Applied from left to right: the gradient's own transform, then the box, then the way to the
    // drawing.
    space = gt * space * ctm;
    // Percentages of the drawing's viewport are rare in our art; they count as fractions of the box.
    auto num = [&](const char* key, double fallback) { return toFraction(gradAttr(g, key), fallback); };
    GradientPaint gp;
    if (g->name == "linearGradient") {
      gp = linearGradient({num("x1", 0), num("y1", 0)}, {num("x2", 1), num("y2", 0)}, space);
    } else {
      const double cx = num("cx", 0.5), cy = num("cy", 0.5);
      gp = radialGradient({cx, cy}, num("r", 0.5), {num("fx", cx), num("fy", cy)}, space);
    }
    const QString spread = gradAttr(g, "spreadMethod");
    gp.spread = spread == "reflect"  ? GradientPaint::Reflect
                : spread == "repeat" ? GradientPaint::Repeat
                                     : GradientPaint::Pad;
    if (const Node* holder = gradStops(g)) {
      double last = 0;
      for (const auto& c : holder->children) {
        if (c->name != "stop") continue;
        // Offsets may not go back: 0.6 followed by 0.3 is stored as 0.6 and 0.6.
        double offset = std::max(last, clamp01(toFraction(c->attr("offset"), 0)));
        last = offset;
        QColor color;
        if (!parseColor(c->attr("stop-color", "black"), color)) color = Qt::black;
        color.setAlphaF(clamp01(toNumber(c->attr("stop-opacity", "1"), 1)));
        gp.stops.emplace_back(offset, color);
      }
    }
    // Keeps the rule that a gradient paint has at least one stop, which front() below and the
    // stroke colour in the SWF writer rely on.
    if (gp.stops.empty()) {
      out.kind = Paint::None;
      return true;
    }
    out.kind = Paint::Gradient;
    out.gradient = std::move(gp);
    out.color = out.gradient.stops.front().second;
    return true;
  }

  // Leaves the outline empty, with success, for an unknown element or a size that isn't positive;
  // render() takes this as nothing to draw. Only bad path data fails.
  bool figure(const Node& n, Outline& o) {
    auto a = [&](const char* k) { return toNumber(n.attr(QString::fromLatin1(k))); };
    const QString& name = n.name;
    if (name == "path") {
      QString err;
      if (!parsePathData(n.attr("d"), o, &err)) {
        error = QStringLiteral("SVG: %1 in element '%2'").arg(err, n.attr("id"));
        return false;
      }
    } else if (name == "rect") {
      if (a("width") > 0 && a("height") > 0) o = rectOutline(a("x"), a("y"), a("width"), a("height"), a("rx"), a("ry"));
    } else if (name == "circle") {
      if (a("r") > 0) o = ellipseOutline(a("cx"), a("cy"), a("r"), a("r"));
    } else if (name == "ellipse") {
      if (a("rx") > 0 && a("ry") > 0) o = ellipseOutline(a("cx"), a("cy"), a("rx"), a("ry"));
    } else if (name == "line") {
      Subpath sp{{a("x1"), a("y1")}, {{Segment::Line, {}, {}, {a("x2"), a("y2")}}}, false};
      o.push_back(sp);
    } else if (name == "polyline" || name == "polygon") {
      const auto v = numberList(n.attr("points"));
      if (v.size() >= 4) {
        Subpath sp;
        sp.start = {v[0], v[1]};
        for (size_t i = 2; i + 1 < v.size(); i += 2) sp.segments.push_back({Segment::Line, {}, {}, {v[i], v[i + 1]}});
        sp.closed = name == "polygon";
        o.push_back(sp);
      }
    }
    return true;
  }

  bool render(const Node& n, Style style, const QTransform& parentCtm, std::vector<Element>& out, int depth) {
    // Bounds the recursion, so very deep input ends in an error instead of using up the stack.
    if (depth > 64) {
      error = "SVG: elements nested too deeply";
      return false;
    }
    if (n.attr("display").trimmed() == "none" || n.attr("visibility").trimmed() == "hidden") return true;
    // Definitions draw nothing where they stand, yet parse() has put them in the id index, so
    // paintFrom() still finds the gradients.
    static const QStringList skipped = {"defs",     "linearGradient", "radialGradient", "title", "desc",
                                        "metadata", "clipPath",       "mask",           "style", "symbol",
                                        "pattern",  "filter",         "marker"};
    if (skipped.contains(n.name)) return true;
    applyStyle(n, style);
    const QTransform ctm = localTransform(n) * parentCtm;
    if (n.name == "g" || n.name == "svg" || n.name == "a") {
      for (const auto& c : n.children)
        if (!render(*c, style, ctm, out, depth + 1)) return false;
      return true;
    }
    Outline o;
    if (!figure(n, o)) return false;
    if (o.empty()) return true;
    Element e;
    // Taken before the outline is transformed, since gradients are placed by the box in local
    // coordinates and get ctm on their own.
    const QRectF bbox = outlineBounds(o);
    if (!paintFrom(style.fill, style, bbox, ctm, e.fill)) return false;
    if (!paintFrom(style.stroke, style, bbox, ctm, e.stroke)) return false;
    if (n.name == "line" || n.name == "polyline") e.fill.kind = Paint::None;
    transformOutline(o, ctm);
    e.outline = std::move(o);
    // Strokes scale with the drawing; an uneven scale uses its mean.
    e.strokeWidth = style.strokeWidth * std::sqrt(std::fabs(ctm.determinant()));
    e.cap = style.cap;
    e.join = style.join;
    e.miterLimit = style.miterLimit;
    e.evenOdd = style.evenOdd;
    applyOpacity(e, style.fillOpacity * style.opacity, style.strokeOpacity * style.opacity);
    if (e.fill.kind != Paint::None || e.stroke.kind != Paint::None) out.push_back(std::move(e));
    return true;
  }
};

}  // namespace

bool parseColor(const QString& text, QColor& out) {
  const QString t = text.trimmed();
  static const QRegularExpression rgb(
      R"(^rgba?\(\s*([\d.]+)(%?)\s*,\s*([\d.]+)(%?)\s*,\s*([\d.]+)(%?)\s*(?:,\s*([\d.]+)\s*)?\)$)");
  const auto m = rgb.match(t);
  if (m.hasMatch()) {
    // Groups 1, 3 and 5 hold the numbers and the group after each its % sign, so ch(i) reads both:
    // 20% gives 51.
    auto ch = [&](int i) {
      const double v = m.captured(i).toDouble();
      return std::clamp(static_cast<int>(std::lround(m.captured(i + 1).isEmpty() ? v : v * 2.55)), 0, 255);
    };
    out = QColor(ch(1), ch(3), ch(5));
    if (!m.captured(7).isEmpty()) out.setAlphaF(clamp01(m.captured(7).toDouble()));
    return true;
  }
  // Qt takes eight hex digits with alpha first, while CSS puts it last, so only the forms with 3
  // and 6 digits pass.
  if (t.isEmpty() || (t.startsWith(u'#') && t.size() != 4 && t.size() != 7)) return false;
  out = QColor::fromString(t);
  return out.isValid();
}

// Elements are added to out, and those added before a failure stay there.
bool importSvg(const QByteArray& svgText, const QString& id, std::vector<Element>& out, QString* error) {
  Importer im;
  auto fail = [&]() {
    if (error) *error = im.error;
    return false;
  };
  if (!im.parse(svgText)) return fail();
  const Node* target = id.isEmpty() ? im.root.get() : im.byId.value(id, nullptr);
  if (!target) {
    im.error = QStringLiteral("SVG: no element with id '%1'").arg(id);
    return fail();
  }
  // Everything above the element still shapes it: its ancestors' styles and transforms.
  std::vector<const Node*> chain;
  // Starts at the parent, because render() applies the node's own style and transform; starting at
  // the node would apply them twice. The list runs upwards, so the next loop reads it backwards.
  for (const Node* a = target->parent; a; a = a->parent) chain.push_back(a);
  Style style;
  QTransform ctm;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Importer::applyStyle(**it, style);
    ctm = Importer::localTransform(**it) * ctm;
  }
  if (!im.render(*target, style, ctm, out, 0)) return fail();
  return true;
}

bool importSvgFile(const QString& path, const QString& id, std::vector<Element>& out, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
    return false;
  }
  if (!importSvg(f.readAll(), id, out, error)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, *error);
    return false;
  }
  return true;
}

}  // namespace swfc
