#include "render.h"

#include <QColor>
#include <QGradient>
#include <QPainterPathStroker>
#include <unordered_map>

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
// points, so a hash of the start point finds the next edge.
QPainterPath chainLoops(const std::vector<DirectedEdge>& edges, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  if (edges.empty()) return path;
  std::unordered_multimap<uint64_t, size_t> byStart;
  byStart.reserve(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) byStart.emplace(pointKey(edges[i].x0, edges[i].y0), i);
  std::vector<bool> used(edges.size(), false);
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
      auto [lo, hi] = byStart.equal_range(key);
      const DirectedEdge* next = nullptr;
      for (auto it = lo; it != hi; ++it) {
        if (!used[it->second]) {
          used[it->second] = true;
          next = &edges[it->second];
          byStart.erase(it);
          break;
        }
      }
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

QBrush makeBrush(const FillStyle& fill, const ColorTransform& cx) {
  switch (fill.kind) {
    case FillKind::Solid:
      return QBrush(toQColor(cx.apply(fill.color)));
    case FillKind::Linear:
    case FillKind::Radial:
    case FillKind::FocalRadial: {
      QGradientStops stops;
      for (const auto& s : fill.stops) stops.append({s.ratio / 255.0, toQColor(cx.apply(s.color))});
      if (stops.isEmpty()) return QBrush(Qt::NoBrush);
      QGradient g;
      if (fill.kind == FillKind::Linear)
        g = QLinearGradient(-16384, 0, 16384, 0);
      else
        g = QRadialGradient(QPointF(0, 0), 16384, QPointF(fill.focal * 16384, 0));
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
  // Bitmaps are not carried by our movies; a neutral grey marks where one would be.
  return QBrush(toQColor(cx.apply(Rgba{128, 128, 128, 255})));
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

ShapeGeometry buildShapeGeometry(const Shape& shape) {
  ShapeGeometry g;
  const ColorTransform identity;
  for (const StyleGroup& group : shape.groups) {
    GroupGeometry gg;
    auto fills = assembleFills(group, shape.windingRule);
    for (size_t i = 0; i < fills.size(); ++i) {
      if (fills[i].isEmpty()) continue;
      gg.fills.push_back({std::move(fills[i]), &group.fills[i], makeBrush(group.fills[i], identity)});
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

RenderCache::RenderCache(const Movie& movie) {
  shapes_.reserve(movie.shapes.size());
  for (const Shape& s : movie.shapes) shapes_.push_back(buildShapeGeometry(s));
}

}  // namespace swf
