// Drawn parts as the compiler holds them before writing: filled and stroked outlines in
// pixels, in the part's own coordinates.
#pragma once

#include <QColor>
#include <QString>
#include <QTransform>
#include <vector>

#include "geometry.h"

namespace swfc {

struct GradientPaint {
  bool radial = false;
  double focal = 0;                              // radial: focal point along the gradient's x axis, -1..1
  QTransform square;                             // the gradient square (-16384..16384) to part coordinates
  std::vector<std::pair<double, QColor>> stops;  // offset 0..1, colour with alpha
  enum Spread { Pad, Reflect, Repeat } spread = Pad;
};

struct Paint {
  enum Kind { None, Solid, Gradient } kind = None;
  QColor color;
  GradientPaint gradient;
};

struct Element {
  Outline outline;
  Paint fill;
  Paint stroke;  // Solid only; a gradient stroke is drawn with its first colour
  double strokeWidth = 1;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::MiterJoin;
  double miterLimit = 4;
  bool evenOdd = false;
};

// Builds the gradient square for a linear gradient from p1 to p2, or a radial one around
// centre c with radius r and focal point f, both in the coordinates `space` maps to the part.
GradientPaint linearGradient(QPointF p1, QPointF p2, const QTransform& space);
GradientPaint radialGradient(QPointF c, double r, QPointF f, const QTransform& space);

// Multiplies every colour's alpha of the element by `opacity`.
void applyOpacity(Element& e, double fillOpacity, double strokeOpacity);

}  // namespace swfc
