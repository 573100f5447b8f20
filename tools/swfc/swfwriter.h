// Writing the SWF tags the compiler needs: shapes, sprites, placements and frames.
#pragma once

#include <QByteArray>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

#include "art.h"
#include "tags.h"

namespace swfc {

class BitWriter {
 public:
  void ub(uint32_t v, int n);
  void sb(int32_t v, int n) { ub(static_cast<uint32_t>(v), n); }
  void align();
  void u8(uint8_t v);
  void u16(uint16_t v);
  void u32(uint32_t v);
  void bytes(const QByteArray& b);
  int64_t bitPos() const { return int64_t(data_.size()) * 8 + used_; }
  const QByteArray& data() {
    align();
    return data_;
  }

  static int signedBits(int32_t v);  // bits an SB field needs for v
  static int signedBits(std::initializer_list<int32_t> vs);
  static int unsignedBits(uint32_t v);

 private:
  QByteArray data_;
  uint8_t acc_ = 0;
  int used_ = 0;
};

using enum swf::TagCode;  // tag codes shared with the reader

void writeTag(QByteArray& out, int code, const QByteArray& body);
void writeRect(BitWriter& w, int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
// Translation given in pixels, written in twips.
void writeMatrix(BitWriter& w, const QTransform& m);
void writeAlphaCxform(BitWriter& w, double alpha);

// DefineShape4 body: each element becomes its own style group, so later elements are
// drawn above earlier ones. Coordinates in pixels.
QByteArray defineShape4(uint16_t id, const std::vector<Element>& elements);

// PlaceObject2 body. `character` 0 means none; a move modifies (or replaces) what is at the depth.
// `alpha` writes a colour transform that sets the opacity.
QByteArray placeObject2(uint16_t depth, bool move, uint16_t character, const QTransform* matrix,
                        std::optional<double> alpha);
QByteArray removeObject2(uint16_t depth);

// Header plus tags; zlib-compressed ("CWS") when asked.
QByteArray finishMovie(const QByteArray& tags, int widthPx, int heightPx, double rate, uint16_t frames, bool compress,
                       int version = 8);

}  // namespace swfc
