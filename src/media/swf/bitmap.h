// Decoding the bitmaps of a movie into images the renderer can fill with.
#pragma once

#include <QByteArray>
#include <QImage>
#include <memory>
#include <vector>

#include "model.h"
#include "reader.h"

struct z_stream_s;

namespace swf {

// The bitmap as premultiplied ARGB32, or a null image when its data does not decode or
// its size is beyond the limits: such a bitmap draws nothing.
QImage decodeBitmap(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables, const ReaderLimits& limits = {});

// A 32-bit lossless bitmap inflated a slice at a time, its rows turned into pixels as they come: a drawing that
// must end in time spends a bounded time on a large one, and the zlib stream waits for the next drawing.
class LosslessInflate {
 public:
  // Whether `bitmap` is one inflated this way: 32-bit lossless, of a size within `limits`.
  static bool suits(const Bitmap& bitmap, const ReaderLimits& limits);
  explicit LosslessInflate(const Bitmap& bitmap);
  ~LosslessInflate();
  LosslessInflate(const LosslessInflate&) = delete;
  LosslessInflate& operator=(const LosslessInflate&) = delete;

  // Inflates at most `bytes` more of the pixels; true once the image is whole or its data has failed.
  bool step(qint64 bytes);
  qint64 inflated() const { return static_cast<qint64>(done_); }
  // The image once whole; null when its data failed.
  QImage take();

 private:
  void fail();

  QImage image_;
  bool alpha_ = false;
  std::unique_ptr<z_stream_s> stream_;
  bool streaming_ = false;  // the stream is open
  bool failed_ = false;
  size_t need_ = 0, done_ = 0;
  int rowsDone_ = 0;  // rows turned into pixels
};

// The size a bitmap says it has, read from its tag or its image's header without decoding it; invalid when it
// gives none.
QSize bitmapSize(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables);

// One JPEG stream from the movie's tables and a bitmap's data: the stray end/start
// marker pairs Flash files carry between or before the segments are dropped.
QByteArray joinJpeg(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& data);

}  // namespace swf
