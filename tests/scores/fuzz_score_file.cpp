// libFuzzer target: any bytes parse into at most ten records, and those records survive a rewrite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "score_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace scores;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));

  // Every byte of the code page decodes to one character and encodes back to itself.
  if (encodeWindows1254(decodeWindows1254(bytes)) != bytes) std::abort();

  const std::vector<Record> records = parseScoreFile(bytes);
  if (records.size() > 10 || (size > 0) != !records.empty()) std::abort();

  // The records, stored in the table and written as the program writes them, read back the same; only the
  // characters a name may not hold in the file change.
  SkorTablosu table;
  for (size_t i = 0; i < records.size(); ++i) {
    table.ad[i + 1] = records[i].name;
    table.skor[i + 1] = records[i].score;
  }
  const QByteArray written = formatScoreFile(table);
  const std::vector<Record> again = parseScoreFile(written);
  if (again.size() != 10) std::abort();
  for (size_t i = 0; i < 10; ++i) {
    const QString name = i < records.size() ? sanitizeName(records[i].name) : QString();
    const int16_t score = i < records.size() ? records[i].score : 0;
    if (again[i].name != name || again[i].score != score) std::abort();
  }
  if (formatScoreFile(table) != written) std::abort();
  return 0;
}
