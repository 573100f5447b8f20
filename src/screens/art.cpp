#include "screens/art.h"

#include <QFont>
#include <QFontDatabase>

#include "pictures.h"
#include "ui/panel.h"
#include "ui/picture.h"

namespace screens {

void installArt() {
  static bool done = false;
  if (done) return;
  done = true;
  initPictures();
  ui::setVectorPictureFonts({QStringLiteral(":/picture-fonts/Comfortaa-Bold.ttf"),
                             QStringLiteral(":/picture-fonts/Andika-Bold.ttf"),
                             QStringLiteral(":/picture-fonts/Andika-Regular.ttf")});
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
  // The captions' typeface, made for early readers: the system's when it has one, otherwise the program's own copy.
  if (!QFontDatabase::hasFamily(QStringLiteral("Andika")))
    QFontDatabase::addApplicationFont(QStringLiteral(":/picture-fonts/Andika-Regular.ttf"));
  ui::Panel::fontFamily = QStringLiteral("Comic Sans MS");  // the panels speak as the game's labels do
}

}  // namespace screens
