#include "ui/fonts.h"

namespace ui {

QFont labelFont(const QString& family, double points) {
  QFont f(family);
  f.setPixelSize(qMax(1, qRound(points * 20.0 / 15.0)));
  f.setWeight(QFont::Normal);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace ui
