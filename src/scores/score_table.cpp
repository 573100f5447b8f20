#include "score_table.h"

namespace scores {

uint8_t rankFor(const SkorTablosu& table, int16_t skor) {
  for (uint8_t r = kIlkSira; r <= kSonSira; ++r)
    if (scoreOrZero(table.skor[r]) < skor) return r;
  return 0;
}

void makeRoom(SkorTablosu& table, uint8_t rank, int16_t skor) {
  for (int16_t j = kSonSira; j >= rank + 1; --j) {
    table.ad[j] = table.ad[j - 1];
    table.skor[j] = table.skor[j - 1];
  }
  table.skor[rank] = skor;
}

QString sanitizeName(const QString& typed) {
  QString name = typed;
  for (QChar& c : name) {
    if (c == u'"')
      c = u'\'';
    else if (c == u'\r' || c == u'\n')
      c = u' ';
  }
  return name;
}

}  // namespace scores
