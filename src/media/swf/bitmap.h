// Decoding the bitmaps of a movie into images the renderer can fill with.
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

#include "model.h"
#include "reader.h"

namespace swf {

// The bitmap as premultiplied ARGB32, or a null image when its data does not decode or
// its size is beyond the limits: such a bitmap draws nothing.
QImage decodeBitmap(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables, const ReaderLimits& limits = {});

// The size a bitmap says it has, read from its tag or its image's header without decoding it; invalid when it
// gives none.
QSize bitmapSize(const Bitmap& bitmap, const std::vector<uint8_t>& jpegTables);

// One JPEG stream from the movie's tables and a bitmap's data: the stray end/start
// marker pairs Flash files carry between or before the segments are dropped.
QByteArray joinJpeg(const std::vector<uint8_t>& tables, const std::vector<uint8_t>& data);

}  // namespace swf
