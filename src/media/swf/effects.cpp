#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "planes.h"
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace swf {

namespace {

// The separable blend functions on one channel, 0..1: b backdrop, s source.
double blendChannel(BlendMode mode, double b, double s) {
  auto multiply = [](double x, double y) { return x * y; };
  auto screen = [](double x, double y) { return x + y - x * y; };
  auto hardLight = [&](double backdrop, double source) {
    return source <= 0.5 ? multiply(backdrop, 2 * source) : screen(backdrop, 2 * source - 1);
  };
  switch (mode) {
    case BlendMode::Multiply:
      return multiply(b, s);
    case BlendMode::Screen:
      return screen(b, s);
    case BlendMode::Lighten:
      return std::max(b, s);
    case BlendMode::Darken:
      return std::min(b, s);
    case BlendMode::Difference:
      return std::abs(b - s);
    case BlendMode::Add:
      return std::min(1.0, b + s);
    case BlendMode::Subtract:
      return std::max(0.0, b - s);
    case BlendMode::Invert:
      return 1 - b;
    case BlendMode::Overlay:
      return hardLight(s, b);
    case BlendMode::HardLight:
      return hardLight(b, s);
    default:
      return s;
  }
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(v * 255 + 0.5, 0.0, 255.0)); }

int blurPasses(const Filter& f, const QImage& layer, const FilterLimits& limits) {
  const qint64 pixels = std::max<qint64>(1, qint64(layer.width()) * layer.height());
  return static_cast<int>(std::clamp<qint64>(f.passes, 0, std::min<qint64>(15, limits.maxBlurPixelPasses / pixels)));
}

float sample(const std::vector<float>& plane, int w, int h, int x, int y) {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  return plane[static_cast<size_t>(y) * w + x];
}

// An unpremultiplied colour, 0..1 per channel.
struct Paint {
  double r = 0, g = 0, b = 0, a = 0;
};

// Paints `paint` over or under the pixel px, its alpha times `keep`; a knockout paints it alone.
void compositePixel(QRgb& px, const Paint& paint, double keep, bool under, bool knockout) {
  const double a = paint.a * keep;
  if (a == 0 && !knockout) return;  // nothing painted
  const double sr = paint.r * a, sg = paint.g * a, sb = paint.b * a;
  if (knockout || px == 0) {  // over or under nothing, the paint alone
    px = qRgba(toByte(sr), toByte(sg), toByte(sb), toByte(a));
    return;
  }
  const double dr = qRed(px) / 255.0, dg = qGreen(px) / 255.0, db = qBlue(px) / 255.0, da = qAlpha(px) / 255.0;
  double r, g, b, al;
  if (under) {  // the object stays on top
    r = dr + sr * (1 - da);
    g = dg + sg * (1 - da);
    b = db + sb * (1 - da);
    al = da + a * (1 - da);
  } else {
    r = sr + dr * (1 - a);
    g = sg + dg * (1 - a);
    b = sb + db * (1 - a);
    al = a + da * (1 - a);
  }
  px = qRgba(toByte(r), toByte(g), toByte(b), toByte(al));
}

// Paints colourAt(x) over or under line[x] for x in [x0, x1], its alpha times keepAt(x, px) for the pixel px there.
template <class ColourAt, class KeepAt>
void compositeRow(QRgb* line, int x0, int x1, ColourAt colourAt, bool under, bool knockout, KeepAt keepAt) {
  for (int x = x0; x <= x1; ++x) {
    const QRgb px = line[x];
    if (under && !knockout && qAlpha(px) == 255) continue;  // nothing shows under an opaque pixel
    compositePixel(line[x], colourAt(x), keepAt(x, px), under, knockout);
  }
}

// The paint of a colour at a coverage (0..1).
struct ColourPaint {
  double r, g, b;
  int alpha;
  explicit ColourPaint(Rgba c) : r(c.r / 255.0), g(c.g / 255.0), b(c.b / 255.0), alpha(c.a) {}
  Paint operator()(float amount) const { return Paint{r, g, b, std::clamp<double>(amount, 0, 1) * alpha / 255.0}; }
};

// The paint of a 256-entry ramp at a position (0..1).
struct RampPaint {
  std::array<Paint, 256> paints;
  explicit RampPaint(const std::vector<Rgba>& ramp) {
    for (size_t k = 0; k < paints.size(); ++k)
      paints[k] = Paint{ramp[k].r / 255.0, ramp[k].g / 255.0, ramp[k].b / 255.0, ramp[k].a / 255.0};
  }
  const Paint& operator()(float position) const {
    return paints[static_cast<size_t>(std::lround(std::clamp<double>(position, 0, 1) * 255))];
  }
};

// Paints `colour` under line[x] at coverage amount[x], x < n, as compositeRow does. Most of a glow lies over
// nothing, where the paint stands alone: there two pixels are worked out at a time, in the same arithmetic.
void paintUnderRow(QRgb* line, const float* amount, int n, const ColourPaint& colour) {
  auto one = [&](int x) {
    if (qAlpha(line[x]) != 255) compositePixel(line[x], colour(amount[x]), 1, true, false);
  };
  int x = 0;
#ifdef __SSE2__
  const __m128d zero = _mm_setzero_pd(), unit = _mm_set1_pd(1), full = _mm_set1_pd(255), half = _mm_set1_pd(0.5);
  const __m128d alpha = _mm_set1_pd(colour.alpha), r = _mm_set1_pd(colour.r), g = _mm_set1_pd(colour.g),
                b = _mm_set1_pd(colour.b);
  // A float times 255 is exact in a double, and so is that over 255: an opaque colour leaves the amount as it is.
  const bool opaque = colour.alpha == 255;
  auto toBytes = [&](__m128d v) {  // toByte of both lanes, into the low two
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd(_mm_mul_pd(v, full), half), zero), full));
  };
  for (; x + 1 < n; x += 2) {
    if (line[x] != 0 || line[x + 1] != 0) {
      one(x);
      one(x + 1);
      continue;
    }
    const __m128 two = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(amount + x)));
    __m128d a = _mm_min_pd(_mm_max_pd(_mm_cvtps_pd(two), zero), unit);
    if (!opaque) a = _mm_div_pd(_mm_mul_pd(a, alpha), full);
    const __m128i bytesA = toBytes(a);
    auto channel = [&](double c, __m128d c2) {  // none of a channel is 0, all of it is the alpha
      return c == 0 ? _mm_setzero_si128() : c == 1 ? bytesA : toBytes(_mm_mul_pd(c2, a));
    };
    const __m128i hi = _mm_or_si128(_mm_slli_epi32(bytesA, 24), _mm_slli_epi32(channel(colour.r, r), 16));
    const __m128i lo = _mm_or_si128(_mm_slli_epi32(channel(colour.g, g), 8), channel(colour.b, b));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(line + x), _mm_or_si128(hi, lo));
  }
#endif
  for (; x < n; ++x) one(x);
}

// The filter's gradient as 256 colours: each stop's colour at its ratio, straight lines between, the
// ends held.
std::vector<Rgba> filterRamp(const std::vector<GradientStop>& stops) {
  std::vector<Rgba> ramp(256);
  for (int p = 0; p < 256; ++p) {
    size_t k = 0;
    while (k < stops.size() && stops[k].ratio < p) ++k;
    if (k == 0) {
      ramp[p] = stops.front().color;
    } else if (k == stops.size()) {
      ramp[p] = stops.back().color;
    } else {
      const GradientStop &a = stops[k - 1], &b = stops[k];
      const double t = b.ratio > a.ratio ? double(p - a.ratio) / (b.ratio - a.ratio) : 1;
      auto mix = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
      ramp[p] = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                 mix(a.color.a, b.color.a)};
    }
  }
  return ramp;
}

// Every pixel through the colour matrix, on unpremultiplied values; results saturate.
void colorMatrix(QImage& layer, const std::vector<float>& m) {
  if (m.size() != 20) return;
  for (int y = 0; y < layer.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < layer.width(); ++x) {
      const QRgb px = line[x];
      const int a0 = qAlpha(px);
      const double in[4] = {a0 ? qRed(px) * 255.0 / a0 : 0, a0 ? qGreen(px) * 255.0 / a0 : 0,
                            a0 ? qBlue(px) * 255.0 / a0 : 0, double(a0)};
      double out[4];
      for (int row = 0; row < 4; ++row) {
        const float* k = &m[static_cast<size_t>(row) * 5];
        out[row] = std::clamp(k[0] * in[0] + k[1] * in[1] + k[2] * in[2] + k[3] * in[3] + k[4], 0.0, 255.0);
      }
      const double a = out[3] / 255.0;
      line[x] = qRgba(static_cast<int>(std::lround(out[0] * a)), static_cast<int>(std::lround(out[1] * a)),
                      static_cast<int>(std::lround(out[2] * a)), static_cast<int>(std::lround(out[3])));
    }
  }
}

// Each value times `factor`, kept as a float: v = float(v * factor).
void scaleRow(float* v, int n, double factor) {
  if (factor == 1) return;  // every float stays as it is
  int x = 0;
#ifdef __SSE2__
  const __m128d by = _mm_set1_pd(factor);
  for (; x + 3 < n; x += 4) {
    const __m128 four = _mm_loadu_ps(v + x);
    const __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(four), by));
    const __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(four, four)), by));
    _mm_storeu_ps(v + x, _mm_movelh_ps(low, high));
  }
#endif
  for (; x < n; ++x) v[x] = static_cast<float>(v[x] * factor);
}

// `shown`, when not empty, is the part of the layer whose pixels are wanted: the rest is left as it was.
void shadowLike(QImage& layer, const Filter& f, double scale, const FilterLimits& limits, const QRect& shown) {
  const double distance = f.kind == FilterKind::Glow ? 0 : f.distance * scale;
  const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
  const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
  BlurredAlpha blurred(layer, f.inner,
                       {blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), blurPasses(f, layer, limits)});
  // Knockout keeps only what lies outside the object (inside it, for inner ones); with the
  // source not composited the effect is drawn whole, without the object.
  auto keepAt = [&f](int, QRgb px) -> float {
    const float original = static_cast<float>(qAlpha(px)) / 255.0f;
    return f.inner ? original : f.knockout ? 1 - original : 1;
  };
  const bool dropObject = f.knockout || !f.compositeSource;
  const QRect area = shown.isEmpty() ? layer.rect() : shown & layer.rect();
  const int n = area.width();
  const ColourPaint colour(f.color);
  std::optional<RampPaint> ramp;
  if (f.kind == FilterKind::GradientGlow) ramp.emplace(filterRamp(f.stops));
  std::vector<float> amount(static_cast<size_t>(n));
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // The blur is stretched back only where the pixels shown take it from.
    blurred.row(y - dy, area.left() - dx, n, amount.data());
    scaleRow(amount.data(), n, f.strength);
    QRgb* line = reinterpret_cast<QRgb*>(layer.scanLine(y)) + area.left();
    if (ramp)
      compositeRow(
          line, 0, n - 1, [&](int x) { return (*ramp)(amount[static_cast<size_t>(x)]); }, !f.inner && !f.onTop,
          dropObject, keepAt);
    else if (!f.inner && !dropObject)
      paintUnderRow(line, amount.data(), n, colour);
    else
      compositeRow(
          line, 0, n - 1, [&](int x) { return colour(amount[static_cast<size_t>(x)]); }, !f.inner, dropObject, keepAt);
  }
}

// Paints paintAt(i) for every pixel i of the layer, its alpha times where[i].
template <class PaintAt>
void compositeLayer(QImage& layer, PaintAt paintAt, const std::vector<float>& where, bool under, bool knockout) {
  const int w = layer.width();
  for (int y = 0; y < layer.height(); ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    compositeRow(
        reinterpret_cast<QRgb*>(layer.scanLine(y)), 0, w - 1, [&](int x) { return paintAt(row + x); }, under, knockout,
        [&](int x, QRgb) { return where[row + x]; });
  }
}

void bevel(QImage& layer, const Filter& f, double scale, const FilterLimits& limits) {
  const int w = layer.width(), h = layer.height();
  const std::vector<float> original = alphaPlane(layer);
  std::vector<float> plane(original.size());
  BlurredAlpha blurred(layer, false,
                       {blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), blurPasses(f, layer, limits)});
  for (int y = 0; y < h; ++y) blurred.row(y, 0, w, &plane[static_cast<size_t>(y) * w]);
  const double distance = f.distance * scale;
  const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
  const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
  std::vector<float> light(plane.size()), dark(plane.size()), where(plane.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const double d = sample(plane, w, h, x - dx, y - dy) - sample(plane, w, h, x + dx, y + dy);
      dark[i] = static_cast<float>(std::max(0.0, d) * f.strength);
      light[i] = static_cast<float>(std::max(0.0, -d) * f.strength);
      where[i] = f.onTop ? 1 : f.inner ? original[i] : 1 - original[i];
    }
  const bool under = !f.inner && !f.onTop;
  if (f.kind == FilterKind::GradientBevel) {
    // Highlight at the ramp's start, shadow at its end, the middle where the edge is flat.
    std::vector<float> position(plane.size());
    for (size_t i = 0; i < plane.size(); ++i) position[i] = (1 + std::clamp(dark[i] - light[i], -1.0f, 1.0f)) / 2;
    const RampPaint ramp(filterRamp(f.stops));
    compositeLayer(
        layer, [&](size_t i) { return ramp(position[i]); }, where, under, f.knockout || !f.compositeSource);
    return;
  }
  const ColourPaint highlight(f.highlight), shadow(f.color);
  compositeLayer(
      layer, [&](size_t i) { return highlight(light[i]); }, where, under, f.knockout || !f.compositeSource);
  compositeLayer(
      layer, [&](size_t i) { return shadow(dark[i]); }, where, under, false);
}

// A discrete convolution of every channel (alpha kept with preserveAlpha), on unpremultiplied
// values, the sum divided by the divisor plus the bias, saturated. Large kernels on large
// layers are left undone: they would hold up the frame.
void convolve(QImage& layer, const Filter& f) {
  const int cols = f.columns, rows = f.rows, w = layer.width(), h = layer.height();
  if (cols <= 0 || rows <= 0 || f.matrix.size() != static_cast<size_t>(cols) * rows) return;
  if (static_cast<int64_t>(w) * h * cols * rows > (int64_t(1) << 26)) return;
  const double divisor = f.divisor != 0 ? f.divisor : 1;
  std::vector<std::array<float, 4>> in(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const QRgb px = line[x];
      const int a = qAlpha(px);
      auto un = [&](int c) { return a ? static_cast<float>(c) * 255.0f / static_cast<float>(a) : 0.0f; };
      in[static_cast<size_t>(y) * w + x] = {un(qRed(px)), un(qGreen(px)), un(qBlue(px)), static_cast<float>(a)};
    }
  }
  const std::array<float, 4> outside = {float(f.color.r), float(f.color.g), float(f.color.b), float(f.color.a)};
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = 0; x < w; ++x) {
      double sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
          const float k = f.matrix[static_cast<size_t>(j) * cols + i];
          if (k == 0) continue;
          int sx = x + i - cols / 2, sy = y + j - rows / 2;
          const std::array<float, 4>* p = &outside;
          if (f.clamp) {
            sx = std::clamp(sx, 0, w - 1);
            sy = std::clamp(sy, 0, h - 1);
          }
          if (sx >= 0 && sy >= 0 && sx < w && sy < h) p = &in[static_cast<size_t>(sy) * w + sx];
          for (int c = 0; c < 4; ++c) sum[c] += k * (*p)[c];
        }
      double out[4];
      for (int c = 0; c < 4; ++c) out[c] = std::clamp(sum[c] / divisor + f.bias, 0.0, 255.0);
      if (f.preserveAlpha) out[3] = in[static_cast<size_t>(y) * w + x][3];
      const double a = out[3] / 255.0;
      line[x] = qRgba(static_cast<int>(std::lround(out[0] * a)), static_cast<int>(std::lround(out[1] * a)),
                      static_cast<int>(std::lround(out[2] * a)), static_cast<int>(std::lround(out[3])));
    }
  }
}

}  // namespace

void blendInto(QImage& backdrop, const QImage& source, BlendMode mode) {
  const int w = std::min(backdrop.width(), source.width()), h = std::min(backdrop.height(), source.height());
  for (int y = 0; y < h; ++y) {
    auto* d = reinterpret_cast<QRgb*>(backdrop.scanLine(y));
    const auto* s = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const double as = qAlpha(s[x]) / 255.0;
      if (as == 0) continue;  // alpha and erase too act only where their object lies
      const double ad = qAlpha(d[x]) / 255.0;
      const double cs[3] = {qRed(s[x]) / 255.0, qGreen(s[x]) / 255.0, qBlue(s[x]) / 255.0};
      const double cd[3] = {qRed(d[x]) / 255.0, qGreen(d[x]) / 255.0, qBlue(d[x]) / 255.0};
      double out[3], ao;
      if (mode == BlendMode::Alpha || mode == BlendMode::Erase) {
        const double k = mode == BlendMode::Alpha ? as : 1 - as;
        for (int c = 0; c < 3; ++c) out[c] = cd[c] * k;
        ao = ad * k;
      } else if (mode == BlendMode::Add || mode == BlendMode::Subtract || mode == BlendMode::Invert) {
        // Over the backdrop these take the source's colour whole, however see-through it is.
        for (int c = 0; c < 3; ++c) {
          const double b = ad > 0 ? cd[c] / ad : 0;
          const double sourceTerm = mode == BlendMode::Invert ? (1 - b) * as : cs[c];
          out[c] = sourceTerm * (1 - ad) + ad * blendChannel(mode, b, cs[c] / as);
        }
        ao = as + ad - as * ad;
      } else {
        for (int c = 0; c < 3; ++c) {
          const double b = ad > 0 ? cd[c] / ad : 0, src = cs[c] / as;
          out[c] = cs[c] * (1 - ad) + cd[c] * (1 - as) + as * ad * blendChannel(mode, b, src);
        }
        ao = as + ad - as * ad;
      }
      d[x] = qRgba(toByte(out[0]), toByte(out[1]), toByte(out[2]), toByte(ao));
    }
  }
}

void boxBlur(QImage& image, int radiusX, int radiusY, int passes) {
  if (passes <= 0 || (radiusX <= 0 && radiusY <= 0)) return;
  const int w = image.width(), h = image.height();
  std::vector<float> planes[4];
  for (auto& p : planes) p.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      planes[0][i] = static_cast<float>(qRed(line[x]));
      planes[1][i] = static_cast<float>(qGreen(line[x]));
      planes[2][i] = static_cast<float>(qBlue(line[x]));
      planes[3][i] = static_cast<float>(qAlpha(line[x]));
    }
  }
  for (auto& p : planes) blurPlane(p, {w, h}, {radiusX, radiusY, passes});
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      auto ch = [&](int c) { return std::clamp(static_cast<int>(std::lround(planes[c][i])), 0, 255); };
      const int a = ch(3);
      line[x] = qRgba(std::min(ch(0), a), std::min(ch(1), a), std::min(ch(2), a), a);
    }
  }
}

int blurRadius(double amount, double scale) {
  // The amount is the width of the window, which Flash keeps odd and centred on a pixel.
  const double width = amount * scale;
  if (!(width >= 2)) return 0;
  return static_cast<int>(std::min(std::lround((width - 1) / 2), 4096L));
}

double filterReach(const Filter& f, const FilterLimits& limits) {
  if (f.kind == FilterKind::Convolution) return std::min(std::max(f.columns, f.rows) / 2.0 + 1, limits.maxReach);
  const double passes = std::clamp(f.passes, 0, 15);
  const double reach = (std::max(std::abs(f.blurX), std::abs(f.blurY)) / 2 + 1) * passes + std::abs(f.distance) + 1;
  return std::isfinite(reach) ? std::min(reach, limits.maxReach) : limits.maxReach;
}

void applyFilters(QImage& layer, const std::vector<Filter>& filters, double scale, const QRect& shown,
                  const FilterLimits& limits) {
  for (const Filter& f : filters) {
    // Only the last filter's pixels are all seen where they are shown; the others feed the next one.
    const QRect wanted = &f == &filters.back() ? shown : QRect();
    switch (f.kind) {
      case FilterKind::Blur:
        boxBlur(layer, blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), blurPasses(f, layer, limits));
        break;
      case FilterKind::DropShadow:
      case FilterKind::Glow:
      case FilterKind::GradientGlow:
        if (f.kind != FilterKind::GradientGlow || !f.stops.empty()) shadowLike(layer, f, scale, limits, wanted);
        break;
      case FilterKind::Bevel:
      case FilterKind::GradientBevel:
        if (f.kind != FilterKind::GradientBevel || !f.stops.empty()) bevel(layer, f, scale, limits);
        break;
      case FilterKind::ColorMatrix:
        colorMatrix(layer, f.matrix);
        break;
      case FilterKind::Convolution:
        convolve(layer, f);
        break;
    }
  }
}

}  // namespace swf
