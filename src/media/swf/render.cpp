#include "render.h"

#include <QColor>
#include <QGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "bitmap.h"
#include "text.h"

namespace swf {

namespace {

QColor toQColor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

uint64_t pointKey(int32_t x, int32_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

struct DirectedEdge {
  int32_t x0, y0, cx, cy, x1, y1;
  bool curved;
};

void appendEdge(QPainterPath& path, const DirectedEdge& e) {
  if (e.curved)
    path.quadTo(e.cx, e.cy, e.x1, e.y1);
  else
    path.lineTo(e.x1, e.y1);
}

// Chains edges end to start into loops. Edges of a fill meet at exactly equal integer
// points, so a hash of the start point finds the next edge: of those starting there, the
// latest in the file not yet used. Each edge is looked at a bounded number of times, so
// many edges meeting at one point (spokes) cost no more than as many apart.
QPainterPath chainLoops(const std::vector<DirectedEdge>& edges, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  if (edges.empty()) return path;
  // The edges starting at each point, in file order; those past `unused` are all used.
  struct Starts {
    std::vector<uint32_t> edges;
    size_t unused = 0;
  };
  std::unordered_map<uint64_t, Starts> byStart;
  byStart.reserve(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) byStart[pointKey(edges[i].x0, edges[i].y0)].edges.push_back(uint32_t(i));
  for (auto& [key, starts] : byStart) starts.unused = starts.edges.size();
  std::vector<bool> used(edges.size(), false);
  auto nextFrom = [&](uint64_t key) -> const DirectedEdge* {
    auto it = byStart.find(key);
    if (it == byStart.end()) return nullptr;
    Starts& s = it->second;
    while (s.unused > 0 && used[s.edges[s.unused - 1]]) --s.unused;
    if (s.unused == 0) return nullptr;
    const uint32_t i = s.edges[--s.unused];
    used[i] = true;
    return &edges[i];
  };
  for (size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    used[first] = true;
    const DirectedEdge* e = &edges[first];
    path.moveTo(e->x0, e->y0);
    appendEdge(path, *e);
    const uint64_t startKey = pointKey(e->x0, e->y0);
    for (;;) {
      const uint64_t key = pointKey(e->x1, e->y1);
      if (key == startKey) break;
      const DirectedEdge* next = nextFrom(key);
      if (!next) break;  // an open chain: closed by a straight line
      appendEdge(path, *next);
      e = next;
    }
    path.closeSubpath();
  }
  return path;
}

Qt::PenCapStyle toQt(Cap c) {
  switch (c) {
    case Cap::None:
      return Qt::FlatCap;
    case Cap::Square:
      return Qt::SquareCap;
    default:
      return Qt::RoundCap;
  }
}

Qt::PenJoinStyle toQt(Join j) {
  switch (j) {
    case Join::Bevel:
      return Qt::BevelJoin;
    case Join::Miter:
      return Qt::MiterJoin;
    default:
      return Qt::RoundJoin;
  }
}

}  // namespace

QTransform toQTransform(const Matrix& m) { return QTransform(m.sx, m.r0, m.r1, m.sy, m.tx, m.ty); }

QTransform showAll(const Movie& movie, const QRectF& target) {
  const double w = movie.frameSize.width(), h = movie.frameSize.height();
  const double scale = std::min(target.width() / w, target.height() / h);
  const double ox = target.x() + (target.width() - w * scale) / 2 - movie.frameSize.xmin * scale;
  const double oy = target.y() + (target.height() - h * scale) / 2 - movie.frameSize.ymin * scale;
  return QTransform(scale, 0, 0, scale, ox, oy);
}

std::vector<QPainterPath> assembleFills(const StyleGroup& group, bool windingRule) {
  std::vector<std::vector<DirectedEdge>> lists(group.fills.size());
  for (const Edge& e : group.edges) {
    if (e.fill1 && e.fill1 != e.fill0) lists[e.fill1 - 1].push_back({e.x0, e.y0, e.cx, e.cy, e.x1, e.y1, e.curved});
    if (e.fill0 && e.fill1 != e.fill0) lists[e.fill0 - 1].push_back({e.x1, e.y1, e.cx, e.cy, e.x0, e.y0, e.curved});
  }
  std::vector<QPainterPath> paths;
  paths.reserve(lists.size());
  for (const auto& list : lists) paths.push_back(chainLoops(list, windingRule ? Qt::WindingFill : Qt::OddEvenFill));
  return paths;
}

namespace {

bool opaque(const FillStyle& f) {
  if (f.kind == FillKind::Solid) return f.color.a == 255;
  if (f.kind == FillKind::Bitmap) return false;
  return std::all_of(f.stops.begin(), f.stops.end(), [](const GradientStop& s) { return s.color.a == 255; });
}

}  // namespace

std::vector<QPainterPath> assembleSeams(const StyleGroup& group) {
  std::vector<QPainterPath> seams(group.fills.size());
  std::vector<bool> solid(group.fills.size());
  for (size_t i = 0; i < group.fills.size(); ++i) solid[i] = opaque(group.fills[i]);
  for (const Edge& e : group.edges) {
    if (!e.fill0 || !e.fill1 || e.fill0 == e.fill1 || !solid[e.fill0 - 1] || !solid[e.fill1 - 1]) continue;
    QPainterPath& path = seams[std::min(e.fill0, e.fill1) - 1];
    if (path.currentPosition() != QPointF(e.x0, e.y0) || path.isEmpty()) path.moveTo(e.x0, e.y0);
    if (e.curved)
      path.quadTo(e.cx, e.cy, e.x1, e.y1);
    else
      path.lineTo(e.x1, e.y1);
  }
  return seams;
}

std::vector<QPainterPath> seamAreas(const StyleGroup& group, const std::vector<QPainterPath>& fills) {
  std::vector<std::vector<uint16_t>> across(group.fills.size());
  std::vector<bool> solid(group.fills.size());
  for (size_t i = 0; i < group.fills.size(); ++i) solid[i] = opaque(group.fills[i]);
  for (const Edge& e : group.edges) {
    if (!e.fill0 || !e.fill1 || e.fill0 == e.fill1 || !solid[e.fill0 - 1] || !solid[e.fill1 - 1]) continue;
    auto& list = across[std::min(e.fill0, e.fill1) - 1];
    const uint16_t other = std::max(e.fill0, e.fill1);
    if (std::find(list.begin(), list.end(), other) == list.end()) list.push_back(other);
  }
  std::vector<QPainterPath> areas(group.fills.size());
  for (size_t i = 0; i < across.size() && i < fills.size(); ++i) {
    if (across[i].empty()) continue;
    QPainterPath& area = areas[i];
    area.addPath(fills[i]);
    for (uint16_t other : across[i])
      if (other - 1u < fills.size()) area.addPath(fills[other - 1]);
    area.setFillRule(Qt::WindingFill);
  }
  return areas;
}

std::vector<QPainterPath> assembleStrokes(const StyleGroup& group) {
  std::vector<QPainterPath> paths(group.lines.size());
  std::vector<QPointF> penAt(group.lines.size(), QPointF(qQNaN(), qQNaN()));
  for (const Edge& e : group.edges) {
    if (!e.line) continue;
    QPainterPath& path = paths[e.line - 1];
    const QPointF start(e.x0, e.y0);
    // Consecutive edges of one line are joined rather than capped.
    if (penAt[e.line - 1] != start) path.moveTo(start);
    if (e.curved)
      path.quadTo(e.cx, e.cy, e.x1, e.y1);
    else
      path.lineTo(e.x1, e.y1);
    penAt[e.line - 1] = QPointF(e.x1, e.y1);
  }
  return paths;
}

std::vector<Rgba> gradientRamp(const FillStyle& fill, const ColorTransform& cx) {
  std::vector<Rgba> ramp;
  const auto& stops = fill.stops;
  if (stops.empty()) return ramp;
  ramp.resize(256);
  auto toLinear = [](uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  auto fromLinear = [](double c) {
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(v * 255));
  };
  auto mix = [&](Rgba a, Rgba b, double t) {
    auto ch = [&](uint8_t x, uint8_t y) {
      if (fill.linearRgb) return fromLinear(toLinear(x) + (toLinear(y) - toLinear(x)) * t);
      return static_cast<uint8_t>(std::lround(x + (y - x) * t));
    };
    return Rgba{ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), static_cast<uint8_t>(std::lround(a.a + (b.a - a.a) * t))};
  };
  for (int p = 0; p < 256; ++p) {
    // The first pair of neighbouring stops (in file order) that holds p; outside every
    // pair, the last stop at or before p, else the first stop.
    const Rgba* found = nullptr;
    Rgba c;
    for (size_t i = 0; i + 1 < stops.size() && !found; ++i) {
      const int r0 = stops[i].ratio, r1 = stops[i + 1].ratio;
      if (r0 <= p && p <= r1) {
        c = r1 == r0 ? stops[i].color : mix(stops[i].color, stops[i + 1].color, double(p - r0) / (r1 - r0));
        found = &c;
      }
    }
    if (!found) {
      c = stops.front().color;
      for (const auto& s : stops)
        if (s.ratio <= p) c = s.color;
    }
    ramp[p] = cx.apply(c);
  }
  return ramp;
}

QBrush makeBrush(const FillStyle& fill, const ColorTransform& cx) {
  switch (fill.kind) {
    case FillKind::Solid:
      return QBrush(toQColor(cx.apply(fill.color)));
    case FillKind::Linear:
    case FillKind::Radial:
    case FillKind::FocalRadial: {
      const std::vector<Rgba> ramp = gradientRamp(fill, cx);
      if (ramp.empty()) return QBrush(toQColor(cx.apply({0, 0, 0, 255})));  // Flash fills black
      if (fill.stops.size() == 1) return QBrush(toQColor(ramp.front()));
      // One stop per ratio position keeps Flash's lookup (hard steps, unordered stops).
      QGradientStops stops;
      stops.reserve(256);
      for (int i = 0; i < 256; ++i) stops.append({i / 255.0, toQColor(ramp[i])});
      QGradient g;
      if (fill.kind == FillKind::Linear)
        g = QLinearGradient(-16384, 0, 16384, 0);
      else  // a focal point on the circle itself would make Qt's gradient degenerate
        g = QRadialGradient(QPointF(0, 0), 16384, QPointF(std::clamp(fill.focal, -0.998, 0.998) * 16384, 0));
      g.setStops(stops);
      g.setSpread(fill.spread == Spread::Reflect  ? QGradient::ReflectSpread
                  : fill.spread == Spread::Repeat ? QGradient::RepeatSpread
                                                  : QGradient::PadSpread);
      QBrush brush(g);
      brush.setTransform(toQTransform(fill.matrix));
      return brush;
    }
    case FillKind::Bitmap:
      break;
  }
  return QBrush(Qt::NoBrush);  // bitmaps draw through their texture (drawFill)
}

namespace {

// The texture of a bitmap fill over `path`: clipped fills get the bitmap's edge pixels
// repeated outwards as far as the path reaches (within a bound), so that outside the
// bitmap the edge colours continue; repeating fills use the bitmap as it is.
void prepareTexture(FillGeometry& f, const QImage& image, qint64* pixelBytes) {
  const FillStyle& fill = *f.style;
  const QTransform m = toQTransform(fill.matrix);
  bool invertible = false;
  const QTransform inv = m.inverted(&invertible);
  if (!invertible || image.isNull()) return;
  f.textureTransform = m;
  if (!fill.clipped) {
    f.texture = image;
    return;
  }
  constexpr int kMaxPad = 2048;
  const QRectF r = inv.mapRect(f.path.boundingRect());
  auto pad = [](double beyond) { return static_cast<int>(std::clamp(std::ceil(beyond) + 2, 1.0, double(kMaxPad))); };
  const int w = image.width(), h = image.height();
  const int left = pad(-r.left()), top = pad(-r.top()), right = pad(r.right() - w), bottom = pad(r.bottom() - h);
  const qint64 bytes = qint64(w + left + right) * (h + top + bottom) * 4;
  if (bytes > ReaderLimits{}.maxBitmapBytes || (pixelBytes && bytes > *pixelBytes)) {
    f.texture = image;  // too far to extend: the bitmap alone
    return;
  }
  if (pixelBytes) *pixelBytes -= bytes;
  QImage t(w + left + right, h + top + bottom, QImage::Format_ARGB32_Premultiplied);
  if (t.isNull()) return;
  for (int y = 0; y < t.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(std::clamp(y - top, 0, h - 1)));
    auto* dst = reinterpret_cast<QRgb*>(t.scanLine(y));
    for (int x = 0; x < left; ++x) dst[x] = src[0];
    std::copy(src, src + w, dst + left);
    for (int x = left + w; x < t.width(); ++x) dst[x] = src[w - 1];
  }
  f.texture = t;
  f.textureTransform = QTransform::fromTranslate(-left, -top) * m;
}

void addCost(ShapeGeometry& g, const QPainterPath& path) {
  const int n = path.elementCount();
  g.elements += size_t(n);
  for (int i = 1; i < n; ++i) g.rows += std::abs(path.elementAt(i).y - path.elementAt(i - 1).y);
}

QImage transformed(const QImage& image, const ColorTransform& cx) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;  // add terms leave a transparent pixel transparent
      const Rgba c =
          cx.apply({uint8_t(qRed(row[x])), uint8_t(qGreen(row[x])), uint8_t(qBlue(row[x])), uint8_t(qAlpha(row[x]))});
      row[x] = qRgba(c.r, c.g, c.b, c.a);
    }
  }
  return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

namespace {

// Paints a fill's seam a device pixel wide in the fill's own brush, outlined in device space
// (a fill is rasterised the same whatever the clip).
void drawSeam(QPainter& p, const FillGeometry& f, const QBrush& brush) {
  const QTransform t = p.transform();
  QPen pen(brush, 2);
  pen.setCosmetic(true);
  pen.setCapStyle(Qt::FlatCap);
  QPainterPathStroker stroker(pen);
  QPainterPath outline = stroker.createStroke(t.map(f.seam));
  outline.setFillRule(Qt::WindingFill);
  QBrush mapped = brush;
  mapped.setTransform(brush.transform() * t);
  p.save();
  p.setClipPath(f.seamArea, Qt::IntersectClip);
  p.resetTransform();
  p.fillPath(outline, mapped);
  p.restore();
}

}  // namespace

void drawFill(QPainter& p, const FillGeometry& f, const ColorTransform& cx) {
  if (f.style->kind != FillKind::Bitmap) {
    const QBrush& brush = cx.isIdentity() ? f.brush : makeBrush(*f.style, cx);
    p.fillPath(f.path, brush);
    const bool keepsOpaque = cx.mult[3] >= 256 && cx.add[3] >= 0;
    if (!f.seam.isEmpty() && keepsOpaque && p.opacity() >= 1 && p.testRenderHint(QPainter::Antialiasing))
      drawSeam(p, f, brush);
    return;
  }
  if (f.texture.isNull()) return;
  const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
  p.setRenderHint(QPainter::SmoothPixmapTransform, f.style->smoothed);
  const bool onlyAlpha = cx.add[0] == 0 && cx.add[1] == 0 && cx.add[2] == 0 && cx.add[3] == 0 && cx.mult[0] == 256 &&
                         cx.mult[1] == 256 && cx.mult[2] == 256;
  if (onlyAlpha) {
    const double opacity = p.opacity();
    p.setOpacity(opacity * std::clamp(cx.mult[3] / 256.0, 0.0, 1.0));
    p.fillPath(f.path, f.brush);
    p.setOpacity(opacity);
  } else {
    QBrush brush(transformed(f.texture, cx));
    brush.setTransform(f.textureTransform);
    p.fillPath(f.path, brush);
  }
  p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

QPen makePen(const LineStyle& line, const ColorTransform& cx) {
  QPen pen(line.fill && line.fill->kind != FillKind::Solid ? makeBrush(*line.fill, cx)
                                                           : QBrush(toQColor(cx.apply(line.color))),
           line.width);
  pen.setCapStyle(toQt(line.startCap));
  pen.setJoinStyle(toQt(line.join));
  if (line.join == Join::Miter) pen.setMiterLimit(line.miterLimit);
  if (line.width == 0) {
    pen.setWidth(1);  // a hairline: one pixel whatever the scale
    pen.setCosmetic(true);
  } else if (line.nonScaling) {
    pen.setWidthF(line.width / 20.0);
    pen.setCosmetic(true);
  }
  return pen;
}

namespace {

// The device width of a scaling line under `t`: for a line that scales with one axis only,
// that axis's scale; otherwise the narrowest the transformed pen gets.
double deviceLineWidth(const LineStyle& line, const QTransform& t) {
  const double xAxis = std::hypot(t.m11(), t.m12()), yAxis = std::hypot(t.m21(), t.m22());
  if (line.noHScale != line.noVScale) return line.width * (line.noHScale ? yAxis : xAxis);
  const double area = std::abs(t.m11() * t.m22() - t.m12() * t.m21());
  return line.width * area / std::max({xAxis, yAxis, 1e-9});
}

// Whether `t` scales both axes alike and keeps them at right angles.
bool uniform(const QTransform& t) {
  const double xAxis = std::hypot(t.m11(), t.m12()), yAxis = std::hypot(t.m21(), t.m22());
  const double tolerance = 1e-6 * std::max(xAxis, yAxis);
  return std::abs(xAxis - yAxis) <= tolerance && std::abs(t.m11() * t.m21() + t.m12() * t.m22()) <= tolerance * xAxis;
}

}  // namespace

void drawStroke(QPainter& p, const StrokeGeometry& s, const ColorTransform& cx, double minWidth) {
  QPen pen = cx.isIdentity() ? s.pen : makePen(*s.style, cx);
  const QTransform t = p.transform();
  if (!pen.isCosmetic()) {
    const double width = deviceLineWidth(*s.style, t);
    const bool oneAxis = s.style->noHScale != s.style->noVScale;
    if (width >= minWidth && (!oneAxis || uniform(t))) {
      p.fillPath(s.outline, pen.brush());  // the outline kept with the shape, stretched with it
      return;
    }
    pen.setWidthF(width);
    pen.setCosmetic(true);
  }
  if (pen.widthF() < minWidth) pen.setWidthF(minWidth);
  // Outlined in device space, where the pen's width is given.
  QPainterPathStroker stroker(pen);
  QPainterPath outline = stroker.createStroke(t.map(s.path));
  outline.setFillRule(Qt::WindingFill);
  QBrush brush = pen.brush();
  brush.setTransform(brush.transform() * t);
  p.resetTransform();
  p.fillPath(outline, brush);
  p.setTransform(t);
}

ShapeGeometry buildShapeGeometry(const Shape& shape, const BitmapLookup& bitmaps, qint64* pixelBytes) {
  ShapeGeometry g;
  const ColorTransform identity;
  for (const StyleGroup& group : shape.groups) {
    GroupGeometry gg;
    auto fills = assembleFills(group, shape.windingRule);
    auto seams = assembleSeams(group);
    auto areas = seamAreas(group, fills);
    for (size_t i = 0; i < fills.size(); ++i) {
      if (fills[i].isEmpty()) continue;
      FillGeometry f{std::move(fills[i]), &group.fills[i],    makeBrush(group.fills[i], identity), {}, {},
                     std::move(seams[i]), std::move(areas[i])};
      if (f.style->kind == FillKind::Bitmap) {
        const QImage* image = bitmaps ? bitmaps(f.style->bitmapId) : nullptr;
        if (image) prepareTexture(f, *image, pixelBytes);
        if (!f.texture.isNull()) {
          f.brush = QBrush(f.texture);
          f.brush.setTransform(f.textureTransform);
        }
      }
      gg.fills.push_back(std::move(f));
    }
    auto strokes = assembleStrokes(group);
    for (size_t i = 0; i < strokes.size(); ++i) {
      if (strokes[i].isEmpty()) continue;
      QPen pen = makePen(group.lines[i], identity);
      QPainterPath outline;
      if (!pen.isCosmetic()) {
        QPainterPathStroker stroker(pen);
        outline = stroker.createStroke(strokes[i]);
        outline.setFillRule(Qt::WindingFill);
      }
      gg.strokes.push_back({std::move(strokes[i]), &group.lines[i], std::move(pen), std::move(outline)});
    }
    for (const FillGeometry& f : gg.fills) addCost(g, f.path);
    for (const StrokeGeometry& s : gg.strokes) addCost(g, s.pen.isCosmetic() ? s.path : s.outline);
    g.groups.push_back(std::move(gg));
  }
  return g;
}

QPainterPath ShapeGeometry::coverage() const {
  QPainterPath all;
  for (const auto& g : groups)
    for (const auto& f : g.fills) all = all.united(f.path);
  return all;
}

RenderCache::RenderCache(const Movie& movie, const RenderBudget& budget)
    : movie_(&movie), budget_(budget), pixelBytesLeft_(budget.pixelBytes), edgesLeft_(budget.builtEdges) {
  bitmaps_.resize(movie.bitmaps.size());
  shapes_.resize(movie.shapes.size());
  texts_.resize(movie.texts.size());
  editTexts_.resize(movie.editTexts.size());
  morphs_.resize(movie.morphs.size());
}

const QImage* RenderCache::bitmap(uint16_t id) const {
  std::lock_guard lock(mutex_);
  return bitmapLocked(id);
}

// Decoded when first drawn, within what is left of the movie's pixel budget.
const QImage* RenderCache::bitmapLocked(uint16_t id) const {
  const CharacterRef* ref = movie_->find(id);
  if (!ref || ref->kind != CharacterKind::Bitmap || ref->index >= bitmaps_.size()) return nullptr;
  auto& image = bitmaps_[ref->index];
  if (!image) {
    ReaderLimits limits;
    limits.maxBitmapBytes = std::min(limits.maxBitmapBytes, pixelBytesLeft_);
    image = std::make_unique<QImage>(decodeBitmap(movie_->bitmaps[ref->index], movie_->jpegTables, limits));
    pixelBytesLeft_ -= image->sizeInBytes();
  }
  return image->isNull() ? nullptr : image.get();
}

std::shared_ptr<const RenderCache::Built> RenderCache::build(Shape shape, bool keptForGood) const {
  auto b = std::make_shared<Built>();
  b->shape = std::move(shape);
  if (affordable(b->shape, keptForGood))
    b->geometry = buildShapeGeometry(
        b->shape, [this](uint16_t id) { return bitmapLocked(id); }, &pixelBytesLeft_);
  return b;
}

// Whether a shape is within the budget of one shape and, when it is kept for good, of what is left of the movie's
// (where it is then counted).
bool RenderCache::affordable(const Shape& shape, bool keptForGood) const {
  size_t edges = 0;
  for (const StyleGroup& g : shape.groups) edges += g.edges.size();
  if (edges > budget_.shapeEdges) return false;
  if (!keptForGood) return true;
  if (edges > edgesLeft_) return false;
  edgesLeft_ -= edges;
  return true;
}

const ShapeGeometry& RenderCache::shape(uint32_t index) const {
  std::lock_guard lock(mutex_);
  auto& g = shapes_[index];
  if (!g) {
    const Shape& s = movie_->shapes[index];
    g = std::make_unique<const ShapeGeometry>(
        affordable(s, true) ? buildShapeGeometry(
                                  s, [this](uint16_t id) { return bitmapLocked(id); }, &pixelBytesLeft_)
                            : ShapeGeometry{});
  }
  return *g;
}

// A morph shape at one ratio; the ratios met are kept, up to 64 of each morph shape and while the edges of all
// those kept stay within the budget.
std::shared_ptr<const RenderCache::Built> RenderCache::morphAt(uint32_t index, uint16_t ratio) const {
  KeptMorphs& kept = morphs_[index];
  auto it = kept.byRatio.find(ratio);
  if (it != kept.byRatio.end()) return it->second;
  constexpr size_t kMaxRatiosKept = 64;
  const MorphShape& morph = movie_->morphs[index];
  size_t edges = 0;
  for (const StyleGroup& g : morph.start.groups) edges += g.edges.size();
  if (kept.byRatio.size() >= kMaxRatiosKept || keptMorphEdges_ + edges > budget_.keptMorphEdges) {
    keptMorphEdges_ -= kept.edges;
    kept = {};
  }
  std::shared_ptr<const Built> built = build(edges <= budget_.shapeEdges ? morphShapeAt(morph, ratio) : Shape{}, false);
  if (keptMorphEdges_ + edges <= budget_.keptMorphEdges) {
    kept.byRatio.emplace(ratio, built);
    kept.edges += edges;
    keptMorphEdges_ += edges;
  }
  return built;
}

std::shared_ptr<const ShapeGeometry> RenderCache::geometry(const CharacterRef& ref, uint16_t ratio) const {
  auto of = [](const std::shared_ptr<const Built>& b) { return std::shared_ptr<const ShapeGeometry>(b, &b->geometry); };
  std::lock_guard lock(mutex_);
  switch (ref.kind) {
    case CharacterKind::Shape:
      return std::shared_ptr<const ShapeGeometry>(std::shared_ptr<const void>(), &shape(ref.index));
    case CharacterKind::Text: {
      auto& b = texts_[ref.index];
      if (!b) b = build(textShape(movie_->texts[ref.index], *movie_), true);
      return of(b);
    }
    case CharacterKind::EditText: {
      auto& b = editTexts_[ref.index];
      if (!b) b = build(editTextShape(movie_->editTexts[ref.index], *movie_), true);
      return of(b);
    }
    case CharacterKind::Morph:
      return of(morphAt(ref.index, ratio));
    default:
      return nullptr;
  }
}

}  // namespace swf
