// Reads SWF bytes ("FWS", zlib-compressed "CWS" or LZMA-compressed "ZWS") into the plain model of model.h.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "model.h"

namespace swf {

// Bounds that keep hostile or broken files from costing unbounded time or memory.
struct ReaderLimits {
  qsizetype maxFileBytes = qsizetype{16} * 1024 * 1024;
  qsizetype maxInflatedBytes = qsizetype{64} * 1024 * 1024;
  // Edges, styles, gradient stops, frames and display commands of the whole movie together.
  qsizetype maxItems = 4'000'000;
  // Edges of all the morph shapes of a movie together, start and end: each is built again at every ratio it is
  // drawn at. A morph shape that would pass them is read no further and draws nothing, as do those after it.
  qsizetype maxMorphEdges = 1'000'000;
  // Decoded bitmaps: a side longer than this, or more pixel bytes than this, draws nothing. 32 MiB holds the
  // largest bitmaps authoring tools made (2880 x 2880) and is decoded in about a quarter of a second, which one
  // drawing may take.
  int maxBitmapSide = 8192;
  qsizetype maxBitmapBytes = qsizetype{32} * 1024 * 1024;
  // All encoded bitmap data of a movie together is bounded by the file (or inflated) size.
  // Action records followed by all the action lists of a movie together (loops included).
  int64_t maxActionSteps = 1'000'000;
  // Filters kept on one object (the first ones; authoring tools stack a few).
  int maxFiltersPerObject = 16;
};

// Returns false and sets *error (if given) when the bytes are not a movie this reader
// accepts. Never throws; the model is left in an unspecified state on failure.
bool readMovie(QByteArrayView bytes, Movie& out, QString* error = nullptr, const ReaderLimits& limits = {});

}  // namespace swf
