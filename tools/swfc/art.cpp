/*
 * Places a gradient's fixed square over a part's outline with one matrix, and multiplies opacity
 * into the alpha of an element's colours.
 */
#include "art.h"

#include <cmath>

namespace swfc {

GradientPaint linearGradient(QPointF p1, QPointF p2, const QTransform& space) {
  GradientPaint g;
  const QPointF d = p2 - p1;
  // The floor keeps coinciding points from giving a zero scale, which would leave a matrix with no
  // inverse.
  const double len = std::max(std::hypot(d.x(), d.y()), 1e-6);
  const QPointF mid = (p1 + p2) / 2;
  QTransform t;
  t.translate(mid.x(), mid.y());
  t.rotateRadians(std::atan2(d.y(), d.x()));
  // The square is 32768 units wide, so for points 100 pixels apart the scale is 100 / 32768 and
  // its x edges land on p1 and p2.
  t.scale(len / 32768.0, len / 32768.0);
  g.square = t * space;
  return g;
}

GradientPaint radialGradient(QPointF c, double r, QPointF f, const QTransform& space) {
  GradientPaint g;
  g.radial = true;
  r = std::max(r, 1e-6);
  const QPointF d = f - c;
  const double dist = std::hypot(d.x(), d.y());
  QTransform t;
  t.translate(c.x(), c.y());
  if (dist > 1e-9) {
    // The file keeps the focal point on the gradient's x axis: turn the square to face it.
    t.rotateRadians(std::atan2(d.y(), d.x()));
    g.focal = std::min(dist / r, 0.98);
  }
  t.scale(r / 16384.0, r / 16384.0);
  g.square = t * space;
  return g;
}

void applyOpacity(Element& e, double fillOpacity, double strokeOpacity) {
  auto scale = [](QColor& c, double k) { c.setAlphaF(std::clamp(c.alphaF() * k, 0.0, 1.0)); };
  scale(e.fill.color, fillOpacity);
  for (auto& s : e.fill.gradient.stops) scale(s.second, fillOpacity);
  scale(e.stroke.color, strokeOpacity);
}

}  // namespace swfc
