// Filter lists of placed objects and button records: drop shadow, blur, glow and bevel, their gradient kinds,
// convolution and colour matrix are kept.
#include <cmath>
#include <cstring>

#include "reader_common.h"

namespace swf::detail {

namespace {

double fixed(BitReader& r) { return static_cast<int32_t>(r.u32()) / 65536.0; }
double fixed8(BitReader& r) { return static_cast<int16_t>(r.u16()) / 256.0; }

// A float stored as its bits; what is not a finite number reads as 0.
float finiteFloat(BitReader& r) {
  const uint32_t bits = r.u32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return std::isfinite(v) ? v : 0.0f;
}

// The strength and flags that end the shadow, glow and bevel kinds; bevels (plain and gradient) and gradient glows
// spend a bit of the passes' field on "on top".
void readStrengthAndFlags(BitReader& r, bool withOnTop, Filter& f) {
  f.strength = fixed8(r);
  f.inner = r.ub(1);
  f.knockout = r.ub(1);
  f.compositeSource = r.ub(1);
  if (withOnTop) {
    f.onTop = r.ub(1);
    f.passes = static_cast<int>(r.ub(4));
  } else {
    f.passes = static_cast<int>(r.ub(5));
  }
}

Filter shadowGlowBevel(BitReader& r, uint8_t id) {
  Filter f;
  f.kind = id == 0 ? FilterKind::DropShadow : id == 2 ? FilterKind::Glow : FilterKind::Bevel;
  f.color = readColor(r, true);
  if (id == 3) f.highlight = readColor(r, true);
  f.blurX = fixed(r);
  f.blurY = fixed(r);
  if (id != 2) {
    f.angle = fixed(r);
    f.distance = fixed(r);
  }
  readStrengthAndFlags(r, id == 3, f);
  return f;
}

Filter blur(BitReader& r) {
  Filter f;
  f.kind = FilterKind::Blur;
  f.blurX = fixed(r);
  f.blurY = fixed(r);
  f.passes = static_cast<int>(r.ub(5));
  r.ub(3);
  return f;
}

Filter gradientGlowBevel(BitReader& r, uint8_t id) {
  Filter f;
  f.kind = id == 4 ? FilterKind::GradientGlow : FilterKind::GradientBevel;
  const int colors = r.u8();
  f.stops.resize(static_cast<size_t>(colors));
  for (GradientStop& g : f.stops) g.color = readColor(r, true);
  for (GradientStop& g : f.stops) g.ratio = r.u8();
  f.blurX = fixed(r);
  f.blurY = fixed(r);
  f.angle = fixed(r);
  f.distance = fixed(r);
  readStrengthAndFlags(r, true, f);
  return f;
}

Filter convolution(BitReader& r) {
  Filter f;
  f.kind = FilterKind::Convolution;
  f.columns = r.u8();
  f.rows = r.u8();
  f.divisor = finiteFloat(r);
  f.bias = finiteFloat(r);
  f.matrix.resize(static_cast<size_t>(f.columns) * f.rows);
  for (float& v : f.matrix) v = finiteFloat(r);
  f.color = readColor(r, true);
  const uint8_t flags = r.u8();
  f.clamp = flags & 0x02;
  f.preserveAlpha = flags & 0x01;
  return f;
}

Filter colorMatrix(BitReader& r) {
  Filter f;
  f.kind = FilterKind::ColorMatrix;
  f.matrix.resize(20);
  for (float& v : f.matrix) v = finiteFloat(r);
  return f;
}

// One filter of kind `id` added to `out`; false for a kind this player does not know.
bool readFilter(BitReader& r, uint8_t id, std::vector<Filter>& out) {
  switch (id) {
    case 0:  // drop shadow
    case 2:  // glow
    case 3:  // bevel
      out.push_back(shadowGlowBevel(r, id));
      return true;
    case 1:
      out.push_back(blur(r));
      return true;
    case 4:    // gradient glow
    case 7: {  // gradient bevel
      Filter f = gradientGlowBevel(r, id);
      if (!f.stops.empty()) out.push_back(std::move(f));
      return true;
    }
    case 5:
      out.push_back(convolution(r));
      return true;
    case 6:
      out.push_back(colorMatrix(r));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool readFilters(ParseContext& ctx, BitReader& r, std::vector<Filter>& out) {
  const int count = r.u8();
  if (!ctx.spend(count)) return false;
  for (int i = 0; i < count && !r.failed(); ++i) {
    if (!readFilter(r, r.u8(), out)) return ctx.fail("unknown filter");
    r.align();
  }
  if (out.size() > static_cast<size_t>(ctx.limits_.maxFiltersPerObject)) out.resize(ctx.limits_.maxFiltersPerObject);
  return !r.failed() || ctx.fail("truncated filter list");
}

}  // namespace swf::detail
