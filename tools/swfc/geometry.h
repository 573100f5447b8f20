// Outlines as the compiler handles them: subpaths of lines, quadratic and cubic curves in
// pixels, plus the parser for path data ("M 0 0 L 10 0 ...").
#pragma once

#include <QPointF>
#include <QString>
#include <QTransform>
#include <vector>

namespace swfc {

struct Segment {
  enum Kind { Line, Quad, Cubic } kind = Line;
  QPointF c1, c2, to;  // c1 for Quad; c1 and c2 for Cubic
};

struct Subpath {
  QPointF start;
  std::vector<Segment> segments;
  bool closed = false;
};

using Outline = std::vector<Subpath>;

// Parses path data with the commands M L H V C S Q T A Z in absolute and relative forms.
// Arcs become cubic curves. Returns false with *error set on malformed data.
bool parsePathData(const QString& d, Outline& out, QString* error);

void transformOutline(Outline& o, const QTransform& t);
QRectF outlineBounds(const Outline& o);  // of the end and control points

// Basic figures as outlines (rx/ry of a rect round its corners).
Outline rectOutline(double x, double y, double w, double h, double rx = 0, double ry = 0);
Outline ellipseOutline(double cx, double cy, double rx, double ry);

// Splits a cubic into quadratics close to it (within `tolerance` pixels, roughly).
void cubicToQuads(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tolerance,
                  std::vector<std::pair<QPointF, QPointF>>& out);  // (control, end) pairs

}  // namespace swfc
