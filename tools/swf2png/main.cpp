// swf2png [--quality low|medium|high|best] FILE.swf FRAME OUT.png [WIDTH HEIGHT]
//
// Renders one frame of a movie to a PNG: frame N is what the player shows after N
// advances from the start, frame actions included, so a movie that stops at its third
// frame shows that frame for every N >= 2 (0-based). The quality is the player's (high
// unless given: the game's own).
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "swf.h"

namespace {

int fail(const QString& why) {
  std::fprintf(stderr, "swf2png: %s\n", qPrintable(why));
  return 1;
}

bool toQuality(const char* text, swf::Quality& out) {
  const QString name = QString::fromLocal8Bit(text);
  const std::pair<const char*, swf::Quality> names[] = {{"low", swf::Quality::Low},
                                                        {"medium", swf::Quality::Medium},
                                                        {"high", swf::Quality::High},
                                                        {"best", swf::Quality::Best}};
  for (const auto& [n, q] : names)
    if (name == QLatin1String(n)) {
      out = q;
      return true;
    }
  return false;
}

bool toInt(const char* text, int& out) {
  bool ok = false;
  out = QString::fromLocal8Bit(text).toInt(&ok);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Device-font text needs the font database of a GUI application; no window is shown.
  // Qt's own notes (the platform, undecodable bitmaps) are not this tool's output.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Arguments from argv[at] on: the quality's two, when given, come first.
  swf::Quality quality = swf::Quality::High;
  int at = 1;
  if (argc > 2 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--quality")) {
    if (!toQuality(argv[2], quality))
      return fail(QStringLiteral("bad quality '%1': low, medium, high or best").arg(argv[2]));
    at = 3;
  }
  const int count = argc - at;
  if (count != 3 && count != 5)
    return fail("usage: swf2png [--quality low|medium|high|best] FILE.swf FRAME OUT.png [WIDTH HEIGHT]");
  char** const args = argv + at;
  const QString input = QString::fromLocal8Bit(args[0]);
  int frame = 0;
  if (!toInt(args[1], frame) || frame < 0) return fail(QStringLiteral("bad frame number '%1'").arg(args[1]));

  QFile file(input);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open %1: %2").arg(input, file.errorString()));
  QString error;
  auto movie = swf::parseMovie(file.readAll(), &error);
  if (!movie) return fail(QStringLiteral("cannot read %1: %2").arg(input, error));

  int width = (movie->frameSize.width() + 19) / 20;
  int height = (movie->frameSize.height() + 19) / 20;
  if (count == 5 && (!toInt(args[3], width) || !toInt(args[4], height)))
    return fail("WIDTH and HEIGHT must be whole numbers");
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    return fail(QStringLiteral("image size %1x%2 out of range").arg(width).arg(height));

  swf::Player player(movie);
  player.setQuality(quality);
  player.seek(frame);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    player.paint(painter, QRectF(0, 0, width, height));
  }
  if (!image.save(QString::fromLocal8Bit(args[2]), "PNG")) return fail(QStringLiteral("cannot write %1").arg(args[2]));
  return 0;
}
