#include "planes.h"

#include <algorithm>
#include <array>
#include <cmath>
#ifdef __SSE2__
#include <xmmintrin.h>
#endif

namespace swf {

namespace {

const std::array<float, 256>& alphaFractions() {
  static const std::array<float, 256> kFraction = [] {
    std::array<float, 256> f{};
    for (int i = 0; i < 256; ++i) f[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
    return f;
  }();
  return kFraction;
}

// Wide blurs run on the plane shrunk by a whole factor and are stretched back: a box dozens of
// pixels wide leaves nothing finer than the factor to lose, and the work drops with its square.
int shrinkFactor(Blur blur) {
  if (blur.passes <= 0) return 1;
  return std::clamp(std::min(blur.radiusX, blur.radiusY) / 8, 1, 8);
}

}  // namespace

std::vector<float> alphaPlane(const QImage& img) {
  const auto& fraction = alphaFractions();
  const int w = img.width(), h = img.height();
  std::vector<float> a(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    float* out = &a[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) out[x] = fraction[qAlpha(line[x])];
  }
  return a;
}

namespace {

// The vertical pass of a box blur, over kColumns neighbouring columns at a time and row by row: one column alone
// reads a float from each row, a cache line apart, and on a large layer waits on memory for every one. Each column
// adds and takes away the same values in the same order as alone.
void blurColumns(std::vector<float>& plane, QSize size, int ry) {
  constexpr int kColumns = 16;
  const int w = size.width(), h = size.height();
  const int n = 2 * ry + 1;
  std::vector<float> block(static_cast<size_t>(h) * kColumns);
  double sums[kColumns];
  for (int x0 = 0; x0 < w; x0 += kColumns) {
    const int cols = std::min(kColumns, w - x0);
    const auto row = [&](int y) { return &plane[static_cast<size_t>(y) * w + x0]; };
    std::fill(sums, sums + kColumns, 0.0);
    for (int y = std::max(-ry, 0); y <= std::min(ry, h - 1); ++y)
      for (int c = 0; c < cols; ++c) sums[c] += row(y)[c];
    for (int y = 0; y < h; ++y) {
      float* out = &block[static_cast<size_t>(y) * kColumns];
      for (int c = 0; c < cols; ++c) out[c] = static_cast<float>(sums[c] / n);
      if (const int leaving = y - ry; leaving >= 0)
        for (int c = 0; c < cols; ++c) sums[c] -= row(leaving)[c];
      if (const int entering = y + ry + 1; entering < h)
        for (int c = 0; c < cols; ++c) sums[c] += row(entering)[c];
    }
    for (int y = 0; y < h; ++y) std::copy_n(&block[static_cast<size_t>(y) * kColumns], cols, row(y));
  }
}

}  // namespace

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
    if (ry > 0) blurColumns(plane, size, ry);
  }
}

BlurredAlpha::BlurredAlpha(const QImage& layer, bool inverted, Blur blur)
    : w_(layer.width()), h_(layer.height()), k_(shrinkFactor(blur)) {
  if (k_ == 1) {
    plane_ = alphaPlane(layer);
    if (inverted)
      for (float& v : plane_) v = 1 - v;
    blurPlane(plane_, {w_, h_}, blur);
    return;
  }
  sw_ = (w_ + k_ - 1) / k_;
  const int sh = (h_ + k_ - 1) / k_;
  shrink(layer, inverted);
  blurPlane(plane_, {sw_, sh}, {blur.radiusX / k_, blur.radiusY / k_, blur.passes});
  across_ = taps(k_, w_, sw_);
  down_ = taps(k_, h_, sh);
  runEnd_.assign(static_cast<size_t>(sw_), 0);
  t_.resize(static_cast<size_t>(w_));
  for (int x = 0; x < w_; ++x) {
    const Tap& u = across_[static_cast<size_t>(x)];
    runEnd_[static_cast<size_t>(u.i0)] = x + 1;
    t_[static_cast<size_t>(x)] = u.t;
  }
  base_.resize(static_cast<size_t>(sw_));
  step_.resize(static_cast<size_t>(sw_));
}

// Each shrunk pixel is the mean of the k x k pixels it covers (those the layer has, at its edges).
void BlurredAlpha::shrink(const QImage& layer, bool inverted) {
  const auto& fraction = alphaFractions();
  plane_.assign(static_cast<size_t>(sw_) * ((h_ + k_ - 1) / k_), 0.0f);
  const float share = 1.0f / static_cast<float>(k_ * k_);
  const int nothing = inverted ? 255 : 0;  // the alpha whose value is 0
  std::vector<float> from(static_cast<size_t>(w_));
  for (int y = 0; y < h_; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    if (std::all_of(line, line + w_, [nothing](QRgb px) { return qAlpha(px) == nothing; })) continue;  // adds nothing
    for (int x = 0; x < w_; ++x) {
      const float v = fraction[qAlpha(line[x])];
      from[static_cast<size_t>(x)] = inverted ? 1 - v : v;
    }
    float* to = &plane_[static_cast<size_t>(y / k_) * sw_];
    for (int x = 0, sx = 0; sx < sw_; ++sx)
      for (const int end = std::min(x + k_, w_); x < end; ++x) to[sx] += from[static_cast<size_t>(x)] * share;
  }
}

// Stretched back by straight lines between the shrunk pixels' centres.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::vector<BlurredAlpha::Tap> BlurredAlpha::taps(int k, int n, int shrunk) {
  std::vector<Tap> out(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float f = (static_cast<float>(i) + 0.5f) / static_cast<float>(k) - 0.5f;
    const int i0 = std::clamp(static_cast<int>(std::floor(f)), 0, shrunk - 1);
    out[static_cast<size_t>(i)] = {i0, std::min(i0 + 1, shrunk - 1),
                                   std::clamp(f - static_cast<float>(i0), 0.0f, 1.0f)};
  }
  return out;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void BlurredAlpha::row(int y, int x0, int n, float* out) {
  std::fill(out, out + n, 0.0f);
  const int from = std::max(x0, 0), to = std::min(x0 + n, w_);  // the columns the layer has
  if (y < 0 || y >= h_ || from >= to) return;
  if (k_ == 1) {
    const float* line = &plane_[static_cast<size_t>(y) * w_];
    std::copy(line + from, line + to, out + (from - x0));
    return;
  }
  const Tap& v = down_[static_cast<size_t>(y)];
  const float* r0 = &plane_[static_cast<size_t>(v.i0) * sw_];
  const float* r1 = &plane_[static_cast<size_t>(v.i1) * sw_];
  for (int x = 0; x < sw_; ++x) base_[static_cast<size_t>(x)] = r0[x] + (r1[x] - r0[x]) * v.t;
  for (int x = 0; x + 1 < sw_; ++x) step_[static_cast<size_t>(x)] = base_[x + 1] - base_[static_cast<size_t>(x)];
  step_[static_cast<size_t>(sw_ - 1)] = 0;  // the last pixel's neighbour is itself
  // The pixels between two shrunk ones, a run at a time: base + step * t along it.
  for (int x = from; x < to;) {
    const int j = across_[static_cast<size_t>(x)].i0;
    const int end = std::min(to, runEnd_[static_cast<size_t>(j)]);
    const float b = base_[static_cast<size_t>(j)], s = step_[static_cast<size_t>(j)];
    float* o = out - x0;
#ifdef __SSE2__
    const __m128 b4 = _mm_set1_ps(b), s4 = _mm_set1_ps(s);
    for (; x + 3 < end; x += 4)
      _mm_storeu_ps(o + x, _mm_add_ps(b4, _mm_mul_ps(s4, _mm_loadu_ps(&t_[static_cast<size_t>(x)]))));
#endif
    for (; x < end; ++x) o[x] = b + s * t_[static_cast<size_t>(x)];
  }
}

}  // namespace swf
