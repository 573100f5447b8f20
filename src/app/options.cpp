#include "app/options.h"

#include <QCommandLineParser>

namespace app {

namespace {

const char kHelp[] =
    "Kullanım: tarvelo [SEÇENEK]\n"
    "Tarvelo: çocuklar için atık ayırma oyunu.\n"
    "\n"
    "Seçenekler:\n"
    "  --fullscreen   Oyunu tam ekran başlatır. Oyun sırasında F11 tam ekranı açıp kapatır, Esc kapatır.\n"
    "  --no-captions  Anlatımın altyazılarını göstermez. Hikaye ve Nasıl Oynanır ekranlarında C tuşu\n"
    "                 altyazıları açıp kapatır.\n"
    "  --no-sounds    Oyunun ses efektlerini çalmaz (sessiz sınıf). Oyun ekranında M tuşu sesleri açıp kapatır.\n"
    "  -h, --help     Bu yardımı gösterir.\n";

}  // namespace

std::optional<EarlyExit> readOptions(const QStringList& arguments, Options& options) {
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption fullScreen(QStringLiteral("fullscreen"));
  const QCommandLineOption noCaptions(QStringLiteral("no-captions"));
  const QCommandLineOption noSounds(QStringLiteral("no-sounds"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(fullScreen);
  parser.addOption(noCaptions);
  parser.addOption(noSounds);
  parser.addOption(help);
  const bool parsed = parser.parse(arguments);
  if (parser.isSet(help)) return EarlyExit{.code = 0, .out = QString::fromUtf8(kHelp)};
  QString wrong;
  if (!parser.unknownOptionNames().isEmpty()) {
    const QString name = parser.unknownOptionNames().first();
    wrong = QStringLiteral("bilinmeyen seçenek: %1%2").arg(name.size() == 1 ? "-" : "--", name);
  } else if (!parsed) {
    wrong = parser.errorText();
  } else if (!parser.positionalArguments().isEmpty()) {
    wrong = QStringLiteral("beklenmeyen argüman: %1").arg(parser.positionalArguments().first());
  }
  if (!wrong.isEmpty())
    return EarlyExit{.code = 2, .err = QStringLiteral("tarvelo: %1\nSeçenekler için: tarvelo --help\n").arg(wrong)};
  options.fullScreen = parser.isSet(fullScreen);
  options.captions = !parser.isSet(noCaptions);
  options.sounds = !parser.isSet(noSounds);
  return std::nullopt;
}

}  // namespace app
