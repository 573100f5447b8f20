#include "ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace ui {

void installFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  struct StandIn {
    const char* wanted;
    const char* file;
    const char* family;
  };
  for (const StandIn& s : {StandIn{"Comic Sans MS", ":/fonts/ComicNeue-Regular.otf", "Comic Neue"},
                           StandIn{"Arial", ":/fonts/LiberationSans-Regular.ttf", "Liberation Sans"}}) {
    if (QFontDatabase::hasFamily(s.wanted)) continue;
    if (!QFontDatabase::hasFamily(s.family)) QFontDatabase::addApplicationFont(s.file);
    QFont::insertSubstitution(s.wanted, s.family);
  }
}

QFont labelFont(const QString& family, double points) {
  QFont f(family);
  f.setPixelSize(qMax(1, qRound(points * 20.0 / 15.0)));
  f.setWeight(QFont::Normal);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

}  // namespace ui
