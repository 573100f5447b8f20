/*
 * Finds the rank a score earns, opens a gap for it in the table and makes a typed name fit to
 * store.
 */
#include "score_table.h"

namespace scores {

uint8_t rankFor(const SkorTablosu& table, int16_t skor) {
  for (uint8_t r = kIlkSira; r <= kSonSira; ++r)
    if (scoreOrZero(table.skor[r]) < skor) return r;
  // Empty cells count as 0, so a score of 0 or less gets no rank in an empty table.
  return 0;
}

void makeRoom(SkorTablosu& table, uint8_t rank, int16_t skor) {
  // Runs upwards from the bottom so that no row is overwritten before it is copied: for rank 8, 9
  // goes to 10, then 8 to 9.
  for (int16_t j = kSonSira; j >= rank + 1; --j) {
    table.ad[j] = table.ad[j - 1];
    table.skor[j] = table.skor[j - 1];
  }
  table.skor[rank] = skor;
}

QString cutName(const QString& name) {
  qsizetype end = 0;
  for (qsizetype chars = 0; end < name.size() && chars < kMaxNameLength; ++chars)
    end += name[end].isHighSurrogate() && end + 1 < name.size() && name[end + 1].isLowSurrogate() ? 2 : 1;
  return end == name.size() ? name : name.left(end);
}

QString sanitizeName(const QString& typed) {
  QString name = cutName(typed);
  for (QChar& c : name) {
    if (c == u'"')
      c = u'\'';
    else if (c == u'\r' || c == u'\n')
      c = u' ';
  }
  return name;
}

}  // namespace scores
