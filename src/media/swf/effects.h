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

// How much work filters may take, in one place: a filter reaches as far as its blur, passes
// and distance ask, and what bounds the work is pixels. A layer holds at most
// `maxLayerPixels`; a blur runs at most `maxBlurPixelPasses` pixel-passes per filter (passes
// beyond are left out); `maxReach` (movie pixels) only keeps the arithmetic finite.
struct FilterLimits {
  qint64 maxLayerPixels = qint64(4) << 20;
  qint64 maxBlurPixelPasses = qint64(48) << 20;
  double maxReach = 4096;
};

// How far, in movie pixels, a filter draws beyond what it filters.
double filterReach(const Filter& f, const FilterLimits& limits = {});

// The box blur Flash runs for a blur amount (movie pixels) at `scale` device pixels per movie
// pixel: a window of 2r + 1 pixels centred on each pixel, r = 0 (no blur) under two pixels.
int blurRadius(double amount, double scale);

// Applies filters in order to an object drawn alone into `layer` (ARGB32_Premultiplied);
// `scale` is device pixels per movie pixel, since filter sizes are in movie pixels. `shown`, when not empty, is the
// part of the layer that will be seen: pixels outside it may be left unfiltered.
void applyFilters(QImage& layer, const std::vector<Filter>& filters, double scale, const QRect& shown = {},
                  const FilterLimits& limits = {});

// Box blur of every channel, `passes` times; radii in pixels.
void boxBlur(QImage& image, int radiusX, int radiusY, int passes);

}  // namespace swf
