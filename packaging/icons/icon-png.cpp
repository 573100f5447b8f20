// icon-png: renders the program's SVG icon to transparent PNGs for the desktop's icon theme.
//
//   icon-png INPUT.svg OUT_DIR NAME SIZE...
//
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for every SIZE, the hicolor theme's layout.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  // The icon has no text, so no application object (and no display or font set-up) is needed to draw it.
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon-png INPUT.svg OUT_DIR NAME SIZE...\n");
    return 2;
  }
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "icon-png: cannot read %s\n", argv[1]);
    return 1;
  }
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int i = 4; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
      std::fprintf(stderr, "icon-png: bad size %s\n", argv[i]);
      return 2;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
      svg.render(&painter, QRectF(0, 0, size, size));
    }
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(size);
    if (!QDir().mkpath(dir) || !image.convertToFormat(QImage::Format_ARGB32).save(dir + '/' + name + ".png", "PNG")) {
      std::fprintf(stderr, "icon-png: cannot write %s/%s.png\n", qPrintable(dir), qPrintable(name));
      return 1;
    }
  }
  return 0;
}
