/*
 * Makes label fonts sized in whole pixels: 14.25 points becomes 19.
 */
#include "ui/fonts.h"

#include "ui/units.h"

namespace ui {

QFont labelFont(const QString& family, double points) {
  QFont f(family);
  // Qt rejects pixel sizes below 1, which 0 points would give.
  f.setPixelSize(qMax(1, qRound(pointsToPixels(points))));
  f.setWeight(QFont::Normal);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace ui
