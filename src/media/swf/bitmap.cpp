/*
 * Turns a bitmap's stored data into a premultiplied ARGB image, by one of two routes chosen in
 * decodeBitmap. JPEG-tag data is sniffed for PNG and GIF signatures, joined with the shared tables
 * when it is neither, and read through QImageReader; a separate alpha plane is then laid over a
 * JPEG. Lossless data is inflated with zlib and unpacked row by row, the 32-bit kind through
 * LosslessInflate, which can also be driven in slices by repeated calls to step, then take. Sizes
 * are checked against the limits before the pixels are allocated, and failure gives a null image.
 */
#include "bitmap.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <span>

#include "reader_common.h"

namespace swf {

namespace {

bool startsWith(const std::vector<uint8_t>& d, std::initializer_list<uint8_t> sig) {
  // The length is compared first because std::equal would read past the end of shorter data.
  return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
}

bool sizeAllowed(qint64 w, qint64 h, const ReaderLimits& limits) {
  // The sides are tested before the product, and 64-bit parameters keep it from overflowing an
  // int: 40000 by 40000 pixels take 6.4e9 bytes.
  return w > 0 && h > 0 && w <= limits.maxBitmapSide && h <= limits.maxBitmapSide && w * h * 4 <= limits.maxBitmapBytes;
}

// Copies the marker segments of `p` before the first scan, dropping SOI and EOI markers;
// from the scan on, copies the rest as it is. False when the segments do not parse.
bool copySegments(const uint8_t* p, size_t n, QByteArray& out, bool& scanned) {
  size_t i = 0;
  while (i + 1 < n) {
    if (p[i] != 0xFF) return false;
    const uint8_t m = p[i + 1];
    if (m == 0xFF) {  // fill byte
      // Step over one byte only, as the next 0xFF may be the one that starts the marker.
      ++i;
      continue;
    }
    // joinJpeg has already written the one SOI that the joined stream needs.
    if (m == 0xD8 || m == 0xD9) {
      i += 2;
      continue;
    }
    // TEM and the restart markers have no length field, so just their two bytes are copied.
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
      out.append(reinterpret_cast<const char*>(p + i), 2);
      i += 2;
      continue;
    }
    if (i + 4 > n) return false;
    // The length is big-endian and counts its own two bytes but not the marker's: 0x00 0x43 is 67,
    // and 69 bytes are copied.
    const size_t len = (static_cast<size_t>(p[i + 2]) << 8) | p[i + 3];
    if (len < 2 || i + 2 + len > n) return false;
    // Entropy-coded data follows the scan header and is not made of segments, so the walk must
    // stop here.
    if (m == 0xDA) {
      out.append(reinterpret_cast<const char*>(p + i), static_cast<qsizetype>(n - i));
      scanned = true;
      return true;
    }
    out.append(reinterpret_cast<const char*>(p + i), static_cast<qsizetype>(len) + 2);
    i += 2 + len;
  }
  // A single byte left over is a failure; empty input succeeds with scanned unchanged.
  return i == n;
}

QImage readImage(const QByteArray& bytes, const char* format, const ReaderLimits& limits) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // The alpha plane is matched to pixels in stored order, so the image must not be rotated by its
  // orientation tag.
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  // The header's size is tested before read() allocates the pixels; the decoded size is tested
  // again below.
  if (!size.isValid() || !sizeAllowed(size.width(), size.height(), limits)) return {};
  QImage image = reader.read();
  if (image.isNull() || !sizeAllowed(image.width(), image.height(), limits)) return {};
  // In place where the formats allow (opaque pixels are premultiplied as they are): no second image as large.
  return std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The bytes of a JPEG-tag bitmap for the image reader, and their format.
const char* encodedImage(const Bitmap& b, const std::vector<uint8_t>& tables, QByteArray& bytes) {
  const char* format = "jpeg";
  if (startsWith(b.data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
    format = "png";
  } else if (startsWith(b.data, {'G', 'I', 'F', '8'})) {
    format = "gif";
  } else {
    bytes = joinJpeg(b.usesTables ? tables : std::vector<uint8_t>{}, b.data);
  }
  // Still empty for PNG and GIF, and also when joinJpeg could not parse the segments; the data
  // then goes to the reader as stored.
  if (bytes.isEmpty()) bytes = QByteArray(reinterpret_cast<const char*>(b.data.data()), qsizetype(b.data.size()));
  return format;
}

// Premultiplied colours with a component above alpha are not valid; clamp them.
QRgb premultiplied(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  // Alpha comes first in the parameters but last in qRgba. With a = 128, a red of 200 becomes 128.
  return qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
}

QImage decodeJpeg(const Bitmap& b, const std::vector<uint8_t>& tables, const ReaderLimits& limits) {
  QByteArray bytes;
  const char* format = encodedImage(b, tables, bytes);
  QImage image = readImage(bytes, format, limits);
  // Only a JPEG takes the separate alpha plane; "jpeg" is the one format name beginning with j.
  if (image.isNull() || b.alpha.empty() || format[0] != 'j') return image;
  const size_t w = static_cast<size_t>(image.width()), h = static_cast<size_t>(image.height());
  QByteArray alpha;
  // The plane has one byte per pixel. If it does not inflate, the opaque image is still returned.
  if (!detail::inflateZlib(b.alpha, w * h, alpha)) return image;
  // Flash stores the colours already multiplied by the alpha plane, so the plane is applied
  // once, as the alpha of premultiplied pixels; pixels it does not cover stay opaque.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const auto* a = reinterpret_cast<const uint8_t*>(alpha.constData());
  const size_t have = static_cast<size_t>(alpha.size());
  for (size_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (size_t x = 0; x < w && y * w + x < have; ++x) {
      const uint8_t al = a[y * w + x];
      // The colours are clamped to the alpha, not multiplied by it again.
      row[x] = premultiplied(al, static_cast<uint8_t>(qRed(row[x])), static_cast<uint8_t>(qGreen(row[x])),
                             static_cast<uint8_t>(qBlue(row[x])));
    }
  }
  return image;
}

QImage decodeLossless(const Bitmap& b, const ReaderLimits& limits) {
  const size_t w = b.width, h = b.height;
  if (!sizeAllowed(b.width, b.height, limits)) return {};
  const bool alpha = b.format == BitmapFormat::Lossless2;
  // table is the size of the palette ahead of the pixels, stride the length of a stored row. Rows
  // are padded to four bytes: at a width of 5, format 3 uses 8 bytes a row and format 4 uses 12.
  size_t table = 0, stride = 0;
  switch (b.losslessFormat) {
    case 3:
      table = size_t{b.colorTableSize} * (alpha ? 4u : 3u);
      stride = (w + 3) & ~size_t(3);
      break;
    case 4:
      stride = (w * 2 + 3) & ~size_t(3);
      break;
    case 5:
      stride = w * 4;
      break;
    default:
      return {};
  }
  const size_t need = table + stride * h;
  if (b.losslessFormat == 5) {
    LosslessInflate whole(b);
    // One step asks for all the pixels, so afterwards the image is either whole or failed.
    whole.step(static_cast<qint64>(need));
    return whole.take();
  }
  QByteArray raw;
  // Data shorter than the palette and all rows is refused here, so the loops below can index
  // without checks.
  if (!detail::inflateZlib(b.data, need, raw) || static_cast<size_t>(raw.size()) < need) return {};
  const auto* d = reinterpret_cast<const uint8_t*>(raw.constData());
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  std::vector<QRgb> palette;
  // Palette entries hold alpha last, unlike the 32-bit pixels, which hold it first. For format 4
  // the palette stays empty.
  for (size_t i = 0; i < b.colorTableSize && b.losslessFormat == 3; ++i) {
    const uint8_t* c = d + i * (alpha ? 4 : 3);
    palette.push_back(alpha ? premultiplied(c[3], c[0], c[1], c[2]) : qRgb(c[0], c[1], c[2]));
  }
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = d + table + y * stride;
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
    for (size_t x = 0; x < w; ++x) {
      switch (b.losslessFormat) {
        case 3:
          // An index past the palette draws a transparent pixel.
          row[x] = src[x] < palette.size() ? palette[src[x]] : qRgba(0, 0, 0, 0);
          break;
        case 4: {
          const unsigned v = (unsigned(src[2 * x]) << 8) | src[2 * x + 1];
          // Widens five bits to eight by repeating the top bits, so that 31 becomes 255 and 16
          // becomes 132.
          auto five = [](unsigned c) { return static_cast<int>((c << 3) | (c >> 2)); };
          row[x] = qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
          break;
        }
        default:
          break;
      }
    }
  }
  return image;
}

}  // namespace

bool LosslessInflate::suits(const Bitmap& bitmap, const ReaderLimits& limits) {
  // The constructor tests neither the format nor the limits, so this has to hold before one is
  // made.
  return bitmap.format != BitmapFormat::Jpeg && bitmap.losslessFormat == 5 &&
         sizeAllowed(bitmap.width, bitmap.height, limits);
}

// The pixels are inflated straight into the image, whose rows are as long as the stored ones, and turned into its
// pixels where they lie: a large bitmap costs one image instead of two.
LosslessInflate::LosslessInflate(const Bitmap& bitmap)
    : image_(bitmap.width, bitmap.height, QImage::Format_ARGB32_Premultiplied),
      alpha_(bitmap.format == BitmapFormat::Lossless2),
      stream_(std::make_unique<z_stream_s>()),
      need_(size_t(bitmap.width) * 4 * size_t(bitmap.height)) {
  // Zeroed allocator fields make zlib use its own allocator, and inflateInit reads them.
  std::memset(stream_.get(), 0, sizeof(z_stream_s));
  // Inflating straight into the image needs rows without padding, or every row after the first
  // would be shifted.
  if (image_.isNull() || size_t(image_.bytesPerLine()) != size_t(bitmap.width) * 4 ||
      inflateInit(stream_.get()) != Z_OK) {
    fail();
    return;
  }
  streaming_ = true;
  // The stream points into bitmap.data without copying it, so the bitmap must outlive this object
  // and its data must not move. The cast only meets zlib's signature; inflate does not write to
  // its input.
  stream_->next_in = const_cast<Bytef*>(bitmap.data.data());
  stream_->avail_in = static_cast<uInt>(bitmap.data.size());
}

LosslessInflate::~LosslessInflate() {
  // step and fail clear streaming_ when they close the stream, which keeps it from being closed
  // twice.
  if (streaming_) inflateEnd(stream_.get());
}

void LosslessInflate::fail() {
  failed_ = true;
  // The memory is released at once, not when the object goes.
  image_ = {};
  if (streaming_) inflateEnd(stream_.get());
  streaming_ = false;
}

bool LosslessInflate::step(qint64 bytes) {
  // Also keeps calls made after take() away from the image that was moved out.
  if (failed_ || done_ == need_) return true;
  // At least one byte is asked for, so zero or a negative count still makes progress, and never
  // more than remains in the image.
  const size_t slice = std::min(need_ - done_, static_cast<size_t>(std::max<qint64>(bytes, 1)));
  stream_->next_out = image_.bits() + done_;
  stream_->avail_out = static_cast<uInt>(slice);
  const int rc = inflate(stream_.get(), Z_SYNC_FLUSH);
  // avail_out now holds the part of the slice left unfilled.
  done_ += slice - stream_->avail_out;
  const size_t w = static_cast<size_t>(image_.width());
  // Only complete rows are converted. At a width of 100, 1000 inflated bytes make two rows of 400,
  // and the other 200 stay raw until a later step completes their row.
  const int rows = static_cast<int>(done_ / (w * 4));
  for (; rowsDone_ < rows; ++rowsDone_) {
    auto* row = reinterpret_cast<QRgb*>(image_.scanLine(rowsDone_));
    for (size_t x = 0; x < w; ++x) {
      uint8_t p[4];
      // The pixel is written over its own stored bytes, so they are copied out first. They lie as
      // alpha, red, green, blue in memory; without alpha the first is ignored.
      std::memcpy(p, &row[x], 4);
      row[x] = alpha_ ? premultiplied(p[0], p[1], p[2], p[3]) : qRgb(p[1], p[2], p[3]);
    }
  }
  // Tested before the result code, since the image is whole once its last byte is in, whatever
  // follows in the stream.
  if (done_ == need_) {
    inflateEnd(stream_.get());
    streaming_ = false;
    return true;
  }
  // Short of the slice: the data ended (or is corrupt) before the pixels did.
  if (stream_->avail_out > 0 || (rc != Z_OK && rc != Z_BUF_ERROR)) fail();
  // False means there is more to inflate and step should be called again.
  return failed_;
}

// The image is moved out, so it can be taken only once.
QImage LosslessInflate::take() { return failed_ || done_ != need_ ? QImage() : std::move(image_); }

QByteArray joinJpeg(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& data) {
  QByteArray out("\xFF\xD8", 2);
  bool scanned = false;
  if (!tables.empty() && !copySegments(tables.data(), tables.size(), out, scanned)) return {};
  // The scan must come from the bitmap's data: tables that already hold one, or data without one,
  // give an empty result.
  if (scanned || !copySegments(data.data(), data.size(), out, scanned) || !scanned) return {};
  return out;
}

QSize bitmapSize(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables) {
  // A lossless bitmap's size comes from its tag. No limits are applied here in either case.
  if (bitmap.format != BitmapFormat::Jpeg) return {bitmap.width, bitmap.height};
  QByteArray bytes;
  const char* format = encodedImage(bitmap, jpegTables, bytes);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer, format).size();
}

QImage decodeBitmap(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables, const ReaderLimits& limits) {
  if (bitmap.format == BitmapFormat::Jpeg) return decodeJpeg(bitmap, jpegTables, limits);
  return decodeLossless(bitmap, limits);
}

}  // namespace swf
