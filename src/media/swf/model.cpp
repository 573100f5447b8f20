#include "model.h"

#include <algorithm>

namespace swf {

bool ColorTransform::isIdentity() const {
  for (int i = 0; i < 4; ++i)
    if (mult[i] != 256 || add[i] != 0) return false;
  return true;
}

// Terms are 8.8 fixed point: a product is shifted right by 8 (rounding towards minus
// infinity, as an arithmetic shift does), then the addend is added and the result
// clamped to 0..255.
Rgba ColorTransform::apply(Rgba c) const {
  auto ch = [&](uint8_t v, int i) {
    const int x = ((v * mult[i]) >> 8) + add[i];
    return static_cast<uint8_t>(std::clamp(x, 0, 255));
  };
  return {ch(c.r, 0), ch(c.g, 1), ch(c.b, 2), ch(c.a, 3)};
}

// Composed in the same fixed point, each term kept to the 16 bits a transform holds.
ColorTransform ColorTransform::then(const ColorTransform& outer) const {
  ColorTransform r;
  for (int i = 0; i < 4; ++i) {
    r.mult[i] = std::clamp((mult[i] * outer.mult[i]) >> 8, -32768, 32767);
    r.add[i] = std::clamp(((add[i] * outer.mult[i]) >> 8) + outer.add[i], -32768, 32767);
  }
  return r;
}

}  // namespace swf
