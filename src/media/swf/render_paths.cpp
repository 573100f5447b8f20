// Painter paths of a style group: its fills chained into closed loops, the seams between opaque fills and
// the strokes, from the edges as the shape records give them.
#include <QPainterPath>
#include <algorithm>
#include <unordered_map>

#include "render.h"

namespace swf {

namespace {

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

}  // namespace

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

}  // namespace swf
