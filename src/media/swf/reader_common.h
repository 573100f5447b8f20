// Pieces of the SWF reader shared by its files: the bit reader, the parsing context
// (the movie being filled, the limits and the error), and the structures several tags use.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>

#include "model.h"
#include "reader.h"
#include "tags.h"

namespace swf::detail {

// Reads little-endian integers and MSB-first bit fields from a bounded byte range.
// Reading past the end yields zeros and sets `failed`; callers check it once per structure.
class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  size_t bytePos() const { return pos_; }
  size_t remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  const uint8_t* current() const { return data_ + pos_; }

  void align() {
    if (bit_ != 0) {
      bit_ = 0;
      ++pos_;
    }
  }

  uint8_t u8() {
    align();
    if (pos_ >= size_) {
      failed_ = true;
      return 0;
    }
    return data_[pos_++];
  }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  void skip(size_t n) {
    align();
    if (n > remaining()) {
      failed_ = true;
      pos_ = size_;
    } else {
      pos_ += n;
    }
  }

  uint32_t ub(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (pos_ >= size_) {
        failed_ = true;
        return 0;
      }
      const int bit = (data_[pos_] >> (7 - bit_)) & 1;
      v = (v << 1) | static_cast<uint32_t>(bit);
      if (++bit_ == 8) {
        bit_ = 0;
        ++pos_;
      }
    }
    return v;
  }
  int32_t sb(int n) {
    if (n == 0) return 0;
    const uint32_t v = ub(n);
    if (n < 32 && (v & (1u << (n - 1)))) return static_cast<int32_t>(v | ~((1u << n) - 1));
    return static_cast<int32_t>(v);
  }
  double fb(int n) { return sb(n) / 65536.0; }

  // Null-terminated string (the bytes as stored, without the terminator).
  std::string string() {
    align();
    const size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    std::string s(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    if (pos_ >= size_)
      failed_ = true;
    else
      ++pos_;
    return s;
  }

  // A value stored as the machine's own little-endian bytes (the float and double of action records).
  template <typename T>
  T raw() {
    align();
    T v{};
    if (remaining() < sizeof v) {
      failed_ = true;
      pos_ = size_;
      return v;
    }
    std::memcpy(&v, data_ + pos_, sizeof v);
    pos_ += sizeof v;
    return v;
  }

  // Null-terminated string; skipped, the player does not use names.
  void skipString() {
    align();
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    if (pos_ >= size_)
      failed_ = true;
    else
      ++pos_;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int bit_ = 0;  // next bit inside data_[pos_], 0 = most significant
  bool failed_ = false;
};

// The movie being read, the limits it is read under and the first error met.
class ParseContext {
 public:
  ParseContext(Movie& movie, const ReaderLimits& limits) : movie_(movie), limits_(limits) {}

  QString error;

  bool fail(const QString& why) {
    if (error.isEmpty()) error = why;
    return false;
  }

  // Counts items (edges, styles, glyphs...) against the movie-wide budget.
  bool spend(qsizetype n) {
    items_ += n;
    if (items_ > limits_.maxItems) return fail("movie too complex");
    return true;
  }

  // Adds a character unless its id is taken: the first definition wins.
  bool define(uint16_t id, CharacterKind kind, size_t index) {
    return movie_.dictionary.try_emplace(id, CharacterRef{kind, static_cast<uint32_t>(index)}).second;
  }

  Movie& movie_;
  const ReaderLimits& limits_;
  // The edges of each glyph of a font by its character code, for the edit texts drawn in it (dropped when a font
  // info changes the codes).
  std::unordered_map<uint16_t, std::unordered_map<char32_t, size_t>> glyphEdges;
  qsizetype items_ = 0;
  int64_t actionSteps_ = limits_.maxActionSteps;  // left for the movie's action lists
  qsizetype morphEdges_ = limits_.maxMorphEdges;  // left for the movie's morph shapes
};

void readRect(BitReader& r, Rect& rect);
Matrix readMatrix(BitReader& r);
Rgba readColor(BitReader& r, bool alpha);
// SpreadMode field; the reserved value 3 pads.
Spread spreadFrom(uint32_t bits);
// Inflates zlib data into at most `maxBytes`; false when the stream is corrupt.
bool inflateZlib(std::span<const uint8_t> src, size_t maxBytes, QByteArray& out);
// Inflates zlib data into `out`, at most its size; how many bytes came, or -1 when the stream is corrupt.
qint64 inflateZlibInto(std::span<const uint8_t> src, std::span<uint8_t> out);

// Where shape records go. Style indices above the counts are treated as "none".
struct EdgeSink {
  int fillBits = 0, lineBits = 0;
  size_t fillCount = 0, lineCount = 0;
  bool keepUnstyled = false;  // keep edges with no style (morph edges pair by position)
  std::vector<Edge>* edges = nullptr;
  // The edges read at most: past them reading stops (true is still returned) and `cut` is set.
  qsizetype maxEdges = std::numeric_limits<qsizetype>::max();
  bool cut = false;
  // Called on a NewStyles record: reads the new arrays and sets the fields above for
  // the new style group. Empty when the structure allows no new styles.
  std::function<bool(EdgeSink&)> newStyles;
};

// Shape records from the current bit position up to the end record.
bool readEdges(ParseContext& ctx, BitReader& r, EdgeSink& sink);

// A filter list, kept to the limit of filters an object may have.
bool readFilters(ParseContext& ctx, BitReader& r, std::vector<Filter>& out);

// Tags read in their own files.
bool readBitmap(ParseContext& ctx, BitReader& r, int code);
bool readJpegTables(ParseContext& ctx, BitReader& r);
bool readMorphShape(ParseContext& ctx, BitReader& r, int version);
bool readFont(ParseContext& ctx, BitReader& r, int code);
bool readFontInfo(ParseContext& ctx, BitReader& r, int code);
bool readText(ParseContext& ctx, BitReader& r, int version);
bool readEditText(ParseContext& ctx, BitReader& r);

}  // namespace swf::detail
