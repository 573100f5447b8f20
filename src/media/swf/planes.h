// Float planes of a layer's alpha for the filters: taken, box-blurred, and read back a row at a time.
#pragma once

#include <QImage>
#include <vector>

namespace swf {

// A box blur: its radius along each axis (a box of 2r + 1 pixels) and how many times it runs.
struct Blur {
  int radiusX = 0, radiusY = 0;
  int passes = 1;
};

// Alpha of every pixel, 0..1.
std::vector<float> alphaPlane(const QImage& img);

// Running-sum box blur of a float plane of `size` pixels, one axis after the other.
void blurPlane(std::vector<float>& plane, QSize size, Blur blur);

// The same blur for wide boxes: run on the plane shrunk by a whole factor and stretched back.
void blurPlaneWide(std::vector<float>& plane, QSize size, Blur blur);

// A layer's alpha (or, `inverted`, what it lacks of opaque) blurred, read back a row at a time: wide
// blurs keep only the shrunk plane and stretch each row as it is read.
class BlurredAlpha {
 public:
  BlurredAlpha(const QImage& layer, bool inverted, Blur blur);
  // The blurred values of row y from column x0 on, n of them, into out; 0 outside the layer.
  void row(int y, int x0, int n, float* out);

 private:
  // Where a stretched pixel takes its value: between shrunk pixels i0 and i0 + 1 (i0 at the last), t of the way.
  struct Tap {
    int i0, i1;
    float t;
  };
  void shrink(const QImage& layer, bool inverted);
  static std::vector<Tap> taps(int k, int n, int shrunk);

  int w_, h_, k_, sw_ = 0;  // k_ the shrink factor, 1 when the plane is kept whole, sw_ the shrunk width
  std::vector<float> plane_;
  std::vector<Tap> across_, down_;
  std::vector<int> runEnd_;         // for each shrunk column, the first pixel past those stretched from it
  std::vector<float> t_;            // each pixel's t across
  std::vector<float> base_, step_;  // the shrunk row being read, and each pixel's step to the next
};

}  // namespace swf
