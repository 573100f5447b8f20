/*
 * Turns the command line into settings or an early exit, before any application object exists. The
 * arguments are first stripped of what Qt will consume, then checked for values given to options
 * that take none, and only then parsed. Help wins over what the parser finds wrong, and a wrong
 * argument ends with code 2 and a pointer to --help. `options` is written only once everything is
 * accepted, so an early exit leaves it as the caller passed it.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <algorithm>
#include <iterator>

namespace app {

namespace {

// Decoded with fromUtf8, so this source must stay UTF-8. The list is kept by hand: an option added
// to readOptions needs its line here.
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

// Qt's own options, which the application takes for itself: those that take the next argument as their value, and
// those that stand alone. They are passed over here, so that the program's options are read before the display
// is opened.
const char* const kQtWithValue[] = {
    "platform",      "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "display",       "geometry",           "title",         "name",   "style",           "stylesheet",  "session",
    "graphicssystem"};
const char* const kQtAlone[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

// "-platform", "--platform" and "-platform=offscreen" all name Qt's option "platform".
QString qtOptionName(const QString& argument) {
  // An empty name means no option: plain words give it, and so does a lone "-".
  if (!argument.startsWith('-')) return {};
  QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
  return name.section('=', 0, 0);
}

// The arguments without Qt's own options and their values.
QStringList withoutQtOptions(const QStringList& arguments) {
  QStringList left;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    // The program's name is kept whatever it looks like, since the parser skips the first
    // argument.
    const QString name = i == 0 ? QString() : qtOptionName(a);
    const auto is = [&](const char* qt) { return name == QLatin1String(qt); };
    if (!name.isEmpty() && std::any_of(std::begin(kQtWithValue), std::end(kQtWithValue), is)) {
      // "-platform offscreen" drops two arguments, "-platform=offscreen" just one. When the option
      // comes last, the extra step merely ends the loop.
      if (!a.contains('=')) ++i;  // its value follows
      continue;
    }
    if (!name.isEmpty() && std::any_of(std::begin(kQtAlone), std::end(kQtAlone), is)) continue;
    if (name.startsWith(QLatin1String("qmljsdebugger"))) continue;
    left << a;
  }
  return left;
}

}  // namespace

std::optional<EarlyExit> readOptions(const QStringList& allArguments, Options& options) {
  const QStringList arguments = withoutQtOptions(allArguments);
  // Our options take no value; the parser's own words for "--fullscreen=1" would be English.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString name = qtOptionName(arguments[i]);
    if (arguments[i].startsWith('-') && arguments[i].contains('=') &&
        (name == QLatin1String("fullscreen") || name == QLatin1String("help") || name == QLatin1String("h")))
      return EarlyExit{.code = 2,
                       .err = QStringLiteral("tarvelo: %1 seçeneği değer almaz: %2\nSeçenekler için: tarvelo --help\n")
                                  .arg(name.size() == 1 ? "-" + name : "--" + name, arguments[i])};
  }
  QCommandLineParser parser;
  // Makes "-fullscreen" one option, the same as "--fullscreen"; by default it would be read as the
  // letters f, u, l and so on.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption fullScreen(QStringLiteral("fullscreen"));
  const QCommandLineOption noCaptions(QStringLiteral("no-captions"));
  const QCommandLineOption noSounds(QStringLiteral("no-sounds"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOption(fullScreen);
  parser.addOption(noCaptions);
  parser.addOption(noSounds);
  parser.addOption(help);
  // parse() reports failure through its result, where process() would print a message and exit by
  // itself.
  const bool parsed = parser.parse(arguments);
  if (parser.isSet(help)) return EarlyExit{.code = 0, .out = QString::fromUtf8(kHelp)};
  QString wrong;
  // Unknown names are tested before `parsed`, which is false for them too, so that they get the
  // Turkish wording rather than the parser's own text. A one-letter name is shown as "-x" and a
  // longer one as "--name", however it was typed.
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
