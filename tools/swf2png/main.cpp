// swf2png FILE.swf FRAME OUT.png [WIDTH HEIGHT]
//
// Renders one frame of a movie to a PNG: frame N is what the player shows after N
// advances from the start, frame actions included, so a movie that stops at its third
// frame shows that frame for every N >= 2 (0-based).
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
  if (argc != 4 && argc != 6) return fail("usage: swf2png FILE.swf FRAME OUT.png [WIDTH HEIGHT]");
  const QString input = QString::fromLocal8Bit(argv[1]);
  int frame = 0;
  if (!toInt(argv[2], frame) || frame < 0) return fail(QStringLiteral("bad frame number '%1'").arg(argv[2]));

  QFile file(input);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open %1: %2").arg(input, file.errorString()));
  QString error;
  auto movie = swf::parseMovie(file.readAll(), &error);
  if (!movie) return fail(QStringLiteral("cannot read %1: %2").arg(input, error));

  int width = (movie->frameSize.width() + 19) / 20;
  int height = (movie->frameSize.height() + 19) / 20;
  if (argc == 6 && (!toInt(argv[4], width) || !toInt(argv[5], height)))
    return fail("WIDTH and HEIGHT must be whole numbers");
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    return fail(QStringLiteral("image size %1x%2 out of range").arg(width).arg(height));

  swf::Player player(movie);
  player.seek(frame);
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    player.paint(painter, QRectF(0, 0, width, height));
  }
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) return fail(QStringLiteral("cannot write %1").arg(argv[3]));
  return 0;
}
