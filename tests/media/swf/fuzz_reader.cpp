// Fuzz target for the movie reader and player: any bytes must give a clean failure or a
// movie that plays and draws. Built as a libFuzzer target with TARVELO_FUZZ (clang), and
// always as a plain "replay" program that runs the target over files and folders.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdio>

#include "swf.h"

namespace {

// Edit text in device fonts is laid out only with a GUI application (offscreen here).
void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's notes on undecodable images are expected here by the thousand.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  static int argc = 1;
  static char name[] = "swf_fuzz";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ensureGuiApplication();
  auto movie = swf::parseMovie(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!movie) return 0;
  swf::Player player(movie);
  // Drawn as the program draws a movie: each frame within the time the window gives it.
  swf::Painter painter;
  static QImage image(32, 24, QImage::Format_ARGB32_Premultiplied);
  const QRectF target(0, 0, 32, 24);
  // Frames with their actions, the pointer over, pressing and leaving buttons, and
  // repainting only what changed.
  const QPointF points[] = {{16, 12}, {4, 4}, {28, 20}};
  for (int i = 0; i < 6; ++i) {
    QPainter p(&image);
    p.setClipRegion(player.takeChanged(target));
    painter.setDeadline(QDeadlineTimer(250));
    painter.paint(player, p, target);
    player.advance();
    const QPointF& pt = points[i % 3];
    player.pointer(swf::PointerEvent::Move, pt, target);
    if (i % 2 == 0)
      player.pointer(swf::PointerEvent::Down, pt, target);
    else
      player.pointer(swf::PointerEvent::Up, pt, target);
  }
  player.pointer(swf::PointerEvent::Leave, {}, {});
  player.stopped();
  player.seek(7);
  return 0;
}

#ifndef TARVELO_LIBFUZZER
namespace {

int runFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
    return 0;
  }
  const QByteArray bytes = f.readAll();
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg.startsWith(u'-')) continue;  // libFuzzer-style options are ignored when replaying
    if (QFileInfo(arg).isDir()) {
      for (const QFileInfo& fi : QDir(arg).entryInfoList(QDir::Files, QDir::Name)) count += runFile(fi.filePath());
    } else {
      count += runFile(arg);
    }
  }
  std::printf("replayed %d inputs\n", count);
  return 0;
}
#endif
