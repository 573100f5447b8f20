// Bitmap tags: the bytes are kept as stored and decoded when the movie is prepared for
// drawing (bitmap.cpp).
#include "reader_common.h"

namespace swf::detail {

namespace {

std::vector<uint8_t> take(BitReader& r, size_t n) {
  n = std::min(n, r.remaining());
  std::vector<uint8_t> out(r.current(), r.current() + n);
  r.skip(n);
  return out;
}

}  // namespace

bool readJpegTables(ParseContext& ctx, BitReader& r) {
  // Only one table set is allowed in a movie; the first one is kept.
  if (ctx.movie_.jpegTables.empty()) ctx.movie_.jpegTables = take(r, r.remaining());
  return true;
}

bool readBitmap(ParseContext& ctx, BitReader& r, int code) {
  if (!ctx.spend(1)) return false;
  Bitmap b;
  b.id = r.u16();
  switch (code) {
    case kDefineBits:
      b.usesTables = true;
      b.data = take(r, r.remaining());
      break;
    case kDefineBitsJpeg2:
      b.data = take(r, r.remaining());
      break;
    case kDefineBitsJpeg3:
    case kDefineBitsJpeg4: {
      const uint32_t alphaOffset = r.u32();
      if (code == kDefineBitsJpeg4) r.u16();  // deblocking strength: not applied
      b.data = take(r, alphaOffset);
      b.alpha = take(r, r.remaining());
      break;
    }
    default:
      b.format = code == kDefineBitsLossless ? BitmapFormat::Lossless : BitmapFormat::Lossless2;
      b.losslessFormat = r.u8();
      b.width = r.u16();
      b.height = r.u16();
      if (b.losslessFormat == 3) b.colorTableSize = static_cast<uint16_t>(r.u8() + 1);
      b.data = take(r, r.remaining());
      break;
  }
  if (r.failed()) return ctx.fail("truncated bitmap");
  Movie& m = ctx.movie_;
  if (ctx.define(b.id, CharacterKind::Bitmap, m.bitmaps.size())) m.bitmaps.push_back(std::move(b));
  return true;
}

}  // namespace swf::detail
