// Morph shapes between their start and end states.
#include <cmath>

#include "render.h"

namespace swf {

namespace {

// Linear mix of a start value and an end value: t = 0 gives the first, t = 1 the second.
struct Blend {
  double t;
  // The difference is taken in double, so far-apart coordinates cannot overflow int32_t. Halves
  // round away from zero: 10 to 21 at t = 0.5 is 15.5, giving 16.
  int32_t i(int32_t a, int32_t b) const { return static_cast<int32_t>(std::lround(a + (double(b) - a) * t)); }
  double d(double a, double b) const { return a + (b - a) * t; }
  // Stays within 0..255, and so survives the cast, only while t is in 0..1.
  uint8_t c(uint8_t a, uint8_t b) const { return static_cast<uint8_t>(std::lround(a + (double(b) - a) * t)); }
  Rgba rgba(Rgba a, Rgba b) const { return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), c(a.a, b.a)}; }
  Matrix matrix(const Matrix& a, const Matrix& b) const {
    return {d(a.sx, b.sx), d(a.r0, b.r0), d(a.r1, b.r1), d(a.sy, b.sy), d(a.tx, b.tx), d(a.ty, b.ty)};
  }
  // What is not blended, such as kind, spread and bitmap id, comes from the start style, as do
  // stops the end style has no partner for.
  FillStyle fill(const FillStyle& a, const FillStyle& b) const {
    FillStyle f = a;
    f.color = rgba(a.color, b.color);
    f.matrix = matrix(a.matrix, b.matrix);
    f.focal = d(a.focal, b.focal);
    for (size_t k = 0; k < f.stops.size() && k < b.stops.size(); ++k) {
      f.stops[k].ratio = c(a.stops[k].ratio, b.stops[k].ratio);
      f.stops[k].color = rgba(a.stops[k].color, b.stops[k].color);
    }
    return f;
  }
};

// A straight edge as a curve: its control point at the middle.
Edge asCurve(Edge e) {
  // The midpoint makes the curve run evenly along the same line, so it bends evenly towards a
  // curved partner. From 0 to 100 the control goes to 50.
  if (!e.curved) {
    e.cx = e.x0 + (e.x1 - e.x0) / 2;
    e.cy = e.y0 + (e.y1 - e.y0) / 2;
    e.curved = true;
  }
  return e;
}

}  // namespace

Shape morphShapeAt(const MorphShape& morph, uint16_t ratio) {
  // Dividing by 65535 makes the largest ratio give exactly 1, the end state.
  const Blend k{ratio / 65535.0};
  Shape s;
  s.id = morph.id;
  s.version = morph.start.version;
  s.bounds = {k.i(morph.start.bounds.xmin, morph.end.bounds.xmin), k.i(morph.start.bounds.xmax, morph.end.bounds.xmax),
              k.i(morph.start.bounds.ymin, morph.end.bounds.ymin), k.i(morph.start.bounds.ymax, morph.end.bounds.ymax)};
  if (morph.start.groups.empty() || morph.end.groups.empty()) return s;
  const StyleGroup& a = morph.start.groups.front();
  const StyleGroup& b = morph.end.groups.front();
  StyleGroup& g = s.groups.emplace_back();
  g.fills.reserve(a.fills.size());
  for (size_t i = 0; i < a.fills.size(); ++i)
    g.fills.push_back(i < b.fills.size() ? k.fill(a.fills[i], b.fills[i]) : a.fills[i]);
  g.lines.reserve(a.lines.size());
  for (size_t i = 0; i < a.lines.size(); ++i) {
    LineStyle l = a.lines[i];
    if (i < b.lines.size()) {
      const LineStyle& e = b.lines[i];
      l.width = static_cast<uint16_t>(k.i(l.width, e.width));
      l.color = k.rgba(l.color, e.color);
      // With a fill on one side only, the start line's own fill, or lack of one, stands.
      if (l.fill && e.fill) l.fill = k.fill(*l.fill, *e.fill);
    }
    g.lines.push_back(std::move(l));
  }
  g.edges.reserve(a.edges.size());
  for (size_t i = 0; i < a.edges.size(); ++i) {
    const Edge& e0 = a.edges[i];
    // Skipped only here, so that index i still matches the end list for later edges.
    if (!e0.fill0 && !e0.fill1 && !e0.line) continue;  // kept only to pair the lists
    if (i >= b.edges.size()) {
      g.edges.push_back(e0);
      continue;
    }
    Edge p = e0, q = b.edges[i];
    // One curved side is enough to convert both, since their control points are blended too.
    if (p.curved || q.curved) {
      p = asCurve(p);
      q = asCurve(q);
    }
    Edge e = p;
    e.x0 = k.i(p.x0, q.x0);
    e.y0 = k.i(p.y0, q.y0);
    e.cx = k.i(p.cx, q.cx);
    e.cy = k.i(p.cy, q.cy);
    e.x1 = k.i(p.x1, q.x1);
    e.y1 = k.i(p.y1, q.y1);
    // Restores the rule that a straight edge has its control point at its start.
    if (!e.curved) {
      e.cx = e.x0;
      e.cy = e.y0;
    }
    g.edges.push_back(e);
  }
  return s;
}

}  // namespace swf
