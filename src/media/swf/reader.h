// Reads SWF bytes ("FWS" or zlib-compressed "CWS") into the plain model of model.h.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "model.h"

namespace swf {

// Bounds that keep hostile or broken files from costing unbounded time or memory.
struct ReaderLimits {
  qsizetype maxFileBytes = 16 * 1024 * 1024;
  qsizetype maxInflatedBytes = 64 * 1024 * 1024;
  // Edges, styles, gradient stops, frames and display commands of the whole movie together.
  qsizetype maxItems = 4'000'000;
};

// Returns false and sets *error (if given) when the bytes are not a movie this reader
// accepts. Never throws; the model is left in an unspecified state on failure.
bool readMovie(QByteArrayView bytes, Movie& out, QString* error = nullptr, const ReaderLimits& limits = {});

}  // namespace swf
