// Pixel work for blend modes and filters, on premultiplied ARGB images.
#pragma once

#include <QImage>
#include <vector>

#include "model.h"

namespace swf {

// Composites `source` over `backdrop` (same size, both ARGB32_Premultiplied) with a blend
// mode, in place: the separable modes follow the W3C Compositing and Blending formulas,
// with add = min(1, b + s), subtract = max(0, b - s) and invert = 1 - b; alpha and erase
// multiply the backdrop by the source's alpha or by its complement.
void blendInto(QImage& backdrop, const QImage& source, BlendMode mode);

// Applies filters in order to an object drawn alone into `layer` (ARGB32_Premultiplied);
// `scale` is device pixels per movie pixel, since filter sizes are in movie pixels.
void applyFilters(QImage& layer, const std::vector<Filter>& filters, double scale);

// Box blur of every channel, `passes` times; radii in pixels.
void boxBlur(QImage& image, int radiusX, int radiusY, int passes);

}  // namespace swf
