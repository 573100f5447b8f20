// Painter paths, brushes and pens of a movie's shapes, built once per movie.
#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <vector>

#include "model.h"

namespace swf {

QTransform toQTransform(const Matrix& m);

struct FillGeometry {
  QPainterPath path;
  const FillStyle* style = nullptr;
  QBrush brush;  // with the colours as stored (identity colour transform)
};

struct StrokeGeometry {
  QPainterPath path;
  const LineStyle* style = nullptr;
  QPen pen;
  // The area a scaling pen covers, filled instead of stroked: a fill is rasterised the
  // same whatever the painter's clip, so a repainted area matches a full drawing.
  // Empty for cosmetic pens, whose width does not scale with the path.
  QPainterPath outline;
};

struct GroupGeometry {
  std::vector<FillGeometry> fills;
  std::vector<StrokeGeometry> strokes;
};

struct ShapeGeometry {
  std::vector<GroupGeometry> groups;
  // The area the shape covers, for when it masks a clip layer.
  QPainterPath coverage() const;
};

// Closed fill paths of one style group: every edge goes as drawn into its fill1's list
// and reversed into its fill0's list, and each list is chained into closed loops.
// Index i of the result is fill style i+1.
std::vector<QPainterPath> assembleFills(const StyleGroup& group, bool windingRule);
// Stroke paths of one style group, index i for line style i+1.
std::vector<QPainterPath> assembleStrokes(const StyleGroup& group);

ShapeGeometry buildShapeGeometry(const Shape& shape);
QBrush makeBrush(const FillStyle& fill, const ColorTransform& cx);
QPen makePen(const LineStyle& line, const ColorTransform& cx);

class RenderCache {
 public:
  explicit RenderCache(const Movie& movie);
  const ShapeGeometry& shape(uint32_t index) const { return shapes_[index]; }

 private:
  std::vector<ShapeGeometry> shapes_;
};

}  // namespace swf
