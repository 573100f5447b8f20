// libFuzzer target: any bytes parse into at most ten records with names of at most 100 characters, those records
// survive a rewrite, and a new result entered into them lands at its rank.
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
  for (const Record& r : records)
    if (r.name.size() > kMaxNameLength) std::abort();

  // The records, stored in the table and written as the program writes them, read back the same; only the
  // characters a name may not hold in the file change.
  SkorTablosu table;
  for (size_t i = 0; i < records.size(); ++i) {
    table.ad[i + 1] = records[i].name;
    table.skor[i + 1] = records[i].score;
  }
  const QByteArray written = formatScoreFile(table);
  // Whatever the table holds, the file the program writes is read back whole.
  if (written.size() > kMaxScoreFileBytes) std::abort();
  const std::vector<Record> again = parseScoreFile(written);
  if (again.size() != 10) std::abort();
  for (size_t i = 0; i < 10; ++i) {
    const QString name = i < records.size() ? sanitizeName(records[i].name) : QString();
    const int16_t score = i < records.size() ? records[i].score : 0;
    if (again[i].name != name || again[i].score != score) std::abort();
  }
  if (formatScoreFile(table) != written) std::abort();

  // A result entered into whatever the file holds lands at the rank the file gives it, with the ranks above it
  // kept and the ones below moved down by one.
  SkorTablosu before;
  before.ad[10] = QStringLiteral("önce");
  before.skor[10] = 3;
  SkorTablosu read = before;
  storeRecords(read, bytes);
  const int16_t first = records.empty() ? 0 : records[0].score;
  for (const int16_t skor : {int16_t(-32768), int16_t(0), int16_t(1), first, int16_t(first + 1), int16_t(32767)}) {
    const Merged m = mergeScore(before, bytes, QStringLiteral("Yeni \"A\""), skor);
    if (m.rank != rankFor(read, skor)) std::abort();
    for (int r = 1; r <= 10; ++r) {
      const int from = m.rank == 0 || r < m.rank ? r : r - 1;
      if (r == m.rank) {
        if (m.table.ad[r] != QStringLiteral("Yeni 'A'") || m.table.skor[r] != skor) std::abort();
      } else if (m.table.ad[r] != read.ad[from] || m.table.skor[r] != read.skor[from]) {
        std::abort();
      }
    }
  }
  return 0;
}
