// render-svg: renders one picture source to the JPEGs the game loads.
//
//   render-svg [--depfile FILE] INPUT.svg OUT.jpg OUT@2x.jpg [OUT.svg]
//
// The picture is drawn at exactly the width and height its <svg> element
// states, and again at twice that for HiDPI screens, onto white (JPEG has no
// transparency). <tv:include> elements are expanded first (see svginclude.h);
// OUT.svg receives that self-contained source, which the game draws at any
// larger scale (full screen). --depfile writes a Makefile-style list of every
// file read, for the build.

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cstdio>

#include "svginclude.h"

namespace {

constexpr int kJpegQuality = 92;

int fail(const QString& message) {
  std::fprintf(stderr, "render-svg: %s\n", qPrintable(message));
  return 1;
}

bool renderTo(QSvgRenderer& svg, QSize size, const QString& path) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return image.save(path, "JPEG", kJpegQuality);
}

// QtSvg quietly falls back to another font when a family is missing, which
// would change every label's width; a missing font stops the build instead.
QString missingFont(const QByteArray& svg) {
  static const QRegularExpression family(QStringLiteral("font-family\\s*[=:]\\s*\"?'?([^\";']+)"));
  auto it = family.globalMatch(QString::fromUtf8(svg));
  while (it.hasNext()) {
    const QString name = it.next().captured(1).trimmed();
    if (!QFontDatabase::hasFamily(name)) return name;
  }
  return {};
}

QString escapeForDepfile(QString path) { return path.replace(QLatin1Char(' '), QLatin1StringView("\\ ")); }

}  // namespace

int main(int argc, char* argv[]) {
  // Fonts need a GUI application, but no screen is ever opened. Build
  // machines often have no session runtime folder; a private one keeps Qt
  // from warning about it on every picture.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray runtime =
        QDir::tempPath().toLocal8Bit() + "/render-svg-runtime-" + QByteArray::number(static_cast<qulonglong>(getuid()));
    if (QDir().mkpath(QString::fromLocal8Bit(runtime))) {
      QFile::setPermissions(QString::fromLocal8Bit(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
      qputenv("XDG_RUNTIME_DIR", runtime);
    }
  }
  QGuiApplication app(argc, argv);

  QStringList args = app.arguments().mid(1);
  QString depfile;
  if (args.size() >= 2 && args.first() == QLatin1StringView("--depfile")) {
    depfile = args.at(1);
    args = args.mid(2);
  }
  if (args.size() != 3 && args.size() != 4)
    return fail(QStringLiteral("usage: render-svg [--depfile FILE] INPUT.svg OUT.jpg OUT@2x.jpg [OUT.svg]"));
  const QString& input = args.at(0);
  const QString& out1 = args.at(1);
  const QString& out2 = args.at(2);

  const ExpandedSvg expanded = expandSvgIncludes(input);
  if (!expanded.error.isEmpty()) return fail(expanded.error);

  if (const QString font = missingFont(expanded.xml); !font.isEmpty())
    return fail(QStringLiteral("%1 needs the font \"%2\", which is not installed").arg(input, font));

  QSvgRenderer svg(expanded.xml);
  if (!svg.isValid()) return fail(QStringLiteral("%1 is not a valid SVG picture").arg(input));
  const QSize size = svg.defaultSize();
  if (size.isEmpty()) return fail(QStringLiteral("%1 states no width and height").arg(input));

  if (!renderTo(svg, size, out1) || !renderTo(svg, size * 2, out2))
    return fail(QStringLiteral("cannot write %1 or %2").arg(out1, out2));
  if (args.size() == 4) {
    QFile flat(args.at(3));
    if (!flat.open(QIODevice::WriteOnly | QIODevice::Truncate) || flat.write(expanded.xml) != expanded.xml.size())
      return fail(QStringLiteral("cannot write %1").arg(args.at(3)));
  }

  if (!depfile.isEmpty()) {
    QFile dep(depfile);
    if (!dep.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return fail(QStringLiteral("cannot write %1").arg(depfile));
    // Ninja wants a single target per depfile; both JPEGs come from one run.
    QString text = escapeForDepfile(QFileInfo(out1).absoluteFilePath()) + QLatin1Char(':');
    for (const QString& d : expanded.dependencies) text += QLatin1StringView(" \\\n  ") + escapeForDepfile(d);
    text += QLatin1Char('\n');
    dep.write(text.toUtf8());
  }
  return 0;
}
