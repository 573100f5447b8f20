#include "score_table.h"

namespace scores {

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
