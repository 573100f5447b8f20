#include "mp3_length.h"

#include <QFile>
#include <array>
#include <cmath>

namespace media {
namespace {

struct FrameHeader {
  int bytes = 0;    // whole frame, header included
  int samples = 0;  // per channel
  int rate = 0;     // samples per second
};

// kbit/s by bit-rate index; index 0 (free format) and 15 are not accepted.
constexpr std::array<std::array<int, 16>, 5> kBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2/2.5 layers II, III
}};
constexpr std::array<int, 3> kRatesMpeg1{44100, 48000, 32000};

bool readHeader(const unsigned char* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int version = (p[1] >> 3) & 3;    // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  const int layerBits = (p[1] >> 1) & 3;  // 1: III, 2: II, 3: I
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  if (version == 1 || layerBits == 0 || rateIndex == 3) return false;
  const int layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  const int kbps = kBitrates[table][bitrateIndex];
  if (kbps == 0) return false;
  h.rate = kRatesMpeg1[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
  const int bps = kbps * 1000;
  if (layer == 1) {
    h.samples = 384;
    h.bytes = (12 * bps / h.rate + padding) * 4;
  } else if (layer == 2 || mpeg1) {
    h.samples = 1152;
    h.bytes = 144 * bps / h.rate + padding;
  } else {
    h.samples = 576;
    h.bytes = 72 * bps / h.rate + padding;
  }
  return h.bytes > 4;
}

}  // namespace

std::int64_t mp3LengthMs(const QByteArray& data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  const qsizetype size = data.size();
  qsizetype pos = 0;
  // A leading ID3v2 tag: "ID3", version, flags, then a 28-bit size in four 7-bit bytes.
  if (size >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    const qsizetype tag = (qsizetype(bytes[6] & 0x7F) << 21) | (qsizetype(bytes[7] & 0x7F) << 14) |
                          (qsizetype(bytes[8] & 0x7F) << 7) | qsizetype(bytes[9] & 0x7F);
    pos = 10 + tag + ((bytes[5] & 0x10) ? 10 : 0);
  }
  double seconds = 0;
  int frames = 0;
  FrameHeader h;
  while (pos + 4 <= size) {
    if (!readHeader(bytes + pos, h)) {
      ++pos;  // not in step with the frames: look for the next sync word
      continue;
    }
    // Before the first frame is counted, the next header must follow where this one says, so that a stray
    // 0xFF byte in a tag is not taken for the start of the audio.
    if (frames == 0) {
      FrameHeader next;
      const qsizetype after = pos + h.bytes;
      if (after + 4 <= size && !readHeader(bytes + after, next)) {
        ++pos;
        continue;
      }
    }
    if (pos + h.bytes > size) break;  // a cut-off last frame
    seconds += double(h.samples) / h.rate;
    ++frames;
    pos += h.bytes;
  }
  if (frames == 0) return -1;
  return std::llround(seconds * 1000.0);
}

std::int64_t mp3LengthMs(const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return -1;
  // Mapped rather than read: the frames' headers are all that is looked at, and a clip of any size costs no memory.
  const qint64 size = file.size();
  if (size <= 0) return -1;
  const uchar* bytes = file.map(0, size);
  if (!bytes) return mp3LengthMs(file.readAll());
  return mp3LengthMs(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size));
}

}  // namespace media
