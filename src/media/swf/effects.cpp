#include "effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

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

// Alpha of every pixel, 0..1.
std::vector<float> alphaPlane(const QImage& img) {
  static const std::array<float, 256> kFraction = [] {
    std::array<float, 256> f{};
    for (int i = 0; i < 256; ++i) f[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
    return f;
  }();
  const int w = img.width(), h = img.height();
  std::vector<float> a(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    float* out = &a[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) out[x] = kFraction[qAlpha(line[x])];
  }
  return a;
}

// A box blur: its radius along each axis (a box of 2r + 1 pixels) and how many times it runs.
struct Blur {
  int radiusX = 0, radiusY = 0;
  int passes = 1;
};

// Running-sum box blur of a float plane of `size` pixels, one axis after the other.
void blurPlane(std::vector<float>& plane, QSize size, Blur blur) {
  const int w = size.width(), h = size.height(), rx = blur.radiusX, ry = blur.radiusY;
  std::vector<float> line;
  for (int pass = 0; pass < blur.passes; ++pass) {
    if (rx > 0) {
      line.resize(w);
      for (int y = 0; y < h; ++y) {
        float* row = &plane[static_cast<size_t>(y) * w];
        double sum = 0;
        const int n = 2 * rx + 1;
        for (int x = -rx; x <= rx; ++x) sum += (x >= 0 && x < w) ? row[x] : 0;
        for (int x = 0; x < w; ++x) {
          line[x] = static_cast<float>(sum / n);
          const int out = x - rx, in = x + rx + 1;
          if (out >= 0) sum -= row[out];
          if (in < w) sum += row[in];
        }
        std::copy(line.begin(), line.end(), row);
      }
    }
    if (ry > 0) {
      line.resize(h);
      for (int x = 0; x < w; ++x) {
        double sum = 0;
        const int n = 2 * ry + 1;
        auto at = [&](int y) -> float& { return plane[static_cast<size_t>(y) * w + x]; };
        for (int y = -ry; y <= ry; ++y) sum += (y >= 0 && y < h) ? at(y) : 0;
        for (int y = 0; y < h; ++y) {
          line[y] = static_cast<float>(sum / n);
          const int out = y - ry, in = y + ry + 1;
          if (out >= 0) sum -= at(out);
          if (in < h) sum += at(in);
        }
        for (int y = 0; y < h; ++y) at(y) = line[y];
      }
    }
  }
}

// Wide blurs run on the plane shrunk by a whole factor and are stretched back: a box dozens of
// pixels wide leaves nothing finer than the factor to lose, and the work drops with its square.
// Only the pixels within `wanted` are written (all of them when it is empty).
void blurPlaneWide(std::vector<float>& plane, QSize size, Blur blur, QRect wanted = {}) {
  const int k = std::clamp(std::min(blur.radiusX, blur.radiusY) / 8, 1, 8);
  if (k == 1 || blur.passes <= 0) {
    blurPlane(plane, size, blur);
    return;
  }
  const int w = size.width(), h = size.height(), sw = (w + k - 1) / k, sh = (h + k - 1) / k;
  std::vector<float> small(static_cast<size_t>(sw) * sh, 0.0f);
  const float share = 1.0f / static_cast<float>(k * k);
  for (int y = 0; y < h; ++y) {
    float* to = &small[static_cast<size_t>(y / k) * sw];
    const float* from = &plane[static_cast<size_t>(y) * w];
    if (std::all_of(from, from + w, [](float v) { return v == 0; })) continue;  // it would add nothing
    for (int x = 0, sx = 0; sx < sw; ++sx)
      for (const int end = std::min(x + k, w); x < end; ++x) to[sx] += from[x] * share;
  }
  blurPlane(small, {sw, sh}, {blur.radiusX / k, blur.radiusY / k, blur.passes});
  // Stretched back by straight lines between the shrunk pixels' centres.
  struct Tap {
    int i0, i1;
    float t;
  };
  auto taps = [k](int n, int shrunk) {
    std::vector<Tap> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(k) - 0.5f;
      const int i0 = std::clamp(static_cast<int>(std::floor(f)), 0, shrunk - 1);
      out[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, shrunk - 1),
                                     std::clamp(f - static_cast<float>(i0), 0.0f, 1.0f)};
    }
    return out;
  };
  const std::vector<Tap> across = taps(w, sw), down = taps(h, sh);
  std::vector<float> row(static_cast<size_t>(sw));
  wanted = wanted.isEmpty() ? QRect(0, 0, w, h) : wanted & QRect(0, 0, w, h);
  for (int y = wanted.top(); y <= wanted.bottom(); ++y) {
    const Tap& v = down[static_cast<size_t>(y)];
    const float* r0 = &small[static_cast<size_t>(v.i0) * sw];
    const float* r1 = &small[static_cast<size_t>(v.i1) * sw];
    for (int x = 0; x < sw; ++x) row[static_cast<size_t>(x)] = r0[x] + (r1[x] - r0[x]) * v.t;
    float* out = &plane[static_cast<size_t>(y) * w];
    for (int x = wanted.left(); x <= wanted.right(); ++x) {
      const Tap& u = across[static_cast<size_t>(x)];
      out[x] = row[static_cast<size_t>(u.i0)] + (row[static_cast<size_t>(u.i1)] - row[static_cast<size_t>(u.i0)]) * u.t;
    }
  }
}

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

// Paints a colour per pixel (colourAt(x, y, i) for the pixel at x, y of index i) over or under the layer within
// `area`, its alpha times keepAt(i) (1 everywhere to keep it all).
template <class ColourAt, class KeepAt>
void compositeEach(QImage& layer, ColourAt colourAt, bool under, bool knockout, KeepAt keepAt, const QRect& area) {
  const int w = layer.width();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb px = line[x];
      if (under && !knockout && qAlpha(px) == 255) continue;  // nothing shows under an opaque pixel
      const size_t i = static_cast<size_t>(y) * w + x;
      const Paint paint = colourAt(x, y, i);
      const double a = paint.a * keepAt(i);
      if (a == 0 && !knockout) continue;  // nothing painted
      const double sr = paint.r * a, sg = paint.g * a, sb = paint.b * a;
      if (knockout || px == 0) {  // over or under nothing, the paint alone
        line[x] = qRgba(toByte(sr), toByte(sg), toByte(sb), toByte(a));
        continue;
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
      line[x] = qRgba(toByte(r), toByte(g), toByte(b), toByte(al));
    }
  }
}

// Paints `color` with coverage amountAt(x, y, i) (0..1) over or under the layer.
template <class AmountAt, class KeepAt>
void compositeColor(QImage& layer, AmountAt amountAt, Rgba color, bool under, bool knockout, KeepAt keepAt,
                    const QRect& area) {
  const double r = color.r / 255.0, g = color.g / 255.0, b = color.b / 255.0;
  compositeEach(
      layer,
      [&](int x, int y, size_t i) {
        return Paint{r, g, b, std::clamp<double>(amountAt(x, y, i), 0, 1) * color.a / 255.0};
      },
      under, knockout, keepAt, area);
}

// Paints the colour of a 256-entry ramp at each pixel's positionAt(x, y, i) (0..1).
template <class PositionAt, class KeepAt>
void compositeRamp(QImage& layer, PositionAt positionAt, const std::vector<Rgba>& ramp, bool under, bool knockout,
                   KeepAt keepAt, const QRect& area) {
  std::array<Paint, 256> paints;
  for (size_t k = 0; k < paints.size(); ++k)
    paints[k] = Paint{ramp[k].r / 255.0, ramp[k].g / 255.0, ramp[k].b / 255.0, ramp[k].a / 255.0};
  compositeEach(
      layer,
      [&](int x, int y, size_t i) {
        return paints[static_cast<size_t>(std::lround(std::clamp<double>(positionAt(x, y, i), 0, 1) * 255))];
      },
      under, knockout, keepAt, area);
}

// A plane read pixel by pixel, for the composites.
auto planeAt(const std::vector<float>& plane) {
  return [&plane](int, int, size_t i) { return plane[i]; };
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

// `shown`, when not empty, is the part of the layer whose pixels are wanted: the rest is left as it was.
void shadowLike(QImage& layer, const Filter& f, double scale, const FilterLimits& limits, const QRect& shown) {
  const int w = layer.width(), h = layer.height();
  const double distance = f.kind == FilterKind::Glow ? 0 : f.distance * scale;
  const int dx = static_cast<int>(std::lround(std::cos(f.angle) * distance));
  const int dy = static_cast<int>(std::lround(std::sin(f.angle) * distance));
  std::vector<float> plane = alphaPlane(layer), original;
  if (f.inner || f.knockout) original = plane;
  if (f.inner)
    for (float& v : plane) v = 1 - v;
  // Blurred only where the pixels shown take it from.
  blurPlaneWide(plane, {w, h}, {blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), blurPasses(f, layer, limits)},
                shown.translated(-dx, -dy));
  auto amountAt = [&](int x, int y, size_t) {
    return static_cast<float>(sample(plane, w, h, x - dx, y - dy) * f.strength);
  };
  // Knockout keeps only what lies outside the object (inside it, for inner ones); with the
  // source not composited the effect is drawn whole, without the object.
  auto keepAt = [&](size_t i) -> float { return f.inner ? original[i] : f.knockout ? 1 - original[i] : 1; };
  const bool dropObject = f.knockout || !f.compositeSource;
  const QRect area = shown.isEmpty() ? layer.rect() : shown & layer.rect();
  if (f.kind == FilterKind::GradientGlow)
    compositeRamp(layer, amountAt, filterRamp(f.stops), !f.inner && !f.onTop, dropObject, keepAt, area);
  else
    compositeColor(layer, amountAt, f.color, !f.inner, dropObject, keepAt, area);
}

void bevel(QImage& layer, const Filter& f, double scale, const FilterLimits& limits) {
  const int w = layer.width(), h = layer.height();
  const std::vector<float> original = alphaPlane(layer);
  std::vector<float> plane = original;
  blurPlaneWide(plane, {w, h}, {blurRadius(f.blurX, scale), blurRadius(f.blurY, scale), blurPasses(f, layer, limits)});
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
  auto keepWhere = [&where](size_t i) { return where[i]; };
  if (f.kind == FilterKind::GradientBevel) {
    // Highlight at the ramp's start, shadow at its end, the middle where the edge is flat.
    std::vector<float> position(plane.size());
    for (size_t i = 0; i < plane.size(); ++i) position[i] = (1 + std::clamp(dark[i] - light[i], -1.0f, 1.0f)) / 2;
    compositeRamp(layer, planeAt(position), filterRamp(f.stops), !f.inner && !f.onTop, f.knockout || !f.compositeSource,
                  keepWhere, layer.rect());
    return;
  }
  compositeColor(layer, planeAt(light), f.highlight, !f.inner && !f.onTop, f.knockout || !f.compositeSource, keepWhere,
                 layer.rect());
  compositeColor(layer, planeAt(dark), f.color, !f.inner && !f.onTop, false, keepWhere, layer.rect());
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
