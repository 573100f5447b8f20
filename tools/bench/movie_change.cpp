// movie-change: how much of each movie changes from one frame to the next, and what one frame costs to draw.
//
//   movie-change [--scale S] MOVIE.swf...
//
// Plays each movie for one whole loop of its main timeline (after one loop to settle every clip inside it) at S
// times its own size (default 1), and prints per movie: the changed area per frame as a share of the movie's
// rectangle (mean and largest, from the player's takeChanged), the frames that change nothing, the repaints a second
// this asks of a screen playing it at its own rate (what its CPU grows with most), and the time to draw one frame: the
// changed area only (clipped, as the screens repaint) and the whole frame.

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>

#include "media/swf/swf.h"

namespace {

qint64 areaOf(const QRegion& r) {
  qint64 a = 0;
  for (const QRect& rect : r) a += qint64(rect.width()) * rect.height();
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  double scale = 1;
  std::printf(
      "| movie | frames | changed area per frame: mean / largest (%%) | frames changing nothing | repaints a second |"
      " changed area drawn, clipped to the region / each rectangle / the bounding rectangle of the exact repaint area"
      " (ms per frame) |"
      " whole frame drawn (ms per frame) |\n|---|---|---|---|---|---|---|\n");
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
      scale = std::atof(argv[++i]);
      continue;
    }
    auto movie = swf::loadMovieFile(QString::fromLocal8Bit(argv[i]));
    if (!movie) {
      std::fprintf(stderr, "%s: not a readable movie\n", argv[i]);
      return 1;
    }
    const double w = (movie->frameSize.xmax - movie->frameSize.xmin) / 20.0 * scale;
    const double h = (movie->frameSize.ymax - movie->frameSize.ymin) / 20.0 * scale;
    const QRectF target(0, 0, w, h);
    QImage image(QSize(int(std::ceil(w)), int(std::ceil(h))), QImage::Format_RGB32);
    // One player per way of drawing, in step, so that each draws every frame for the first time.
    swf::Player player(movie), byRect(movie), byBounds(movie);
    // Each drawn as the screens draw a movie, with a painter kept beside it.
    swf::Painter playerPainter, byRectPainter, byBoundsPainter;
    const int frames = std::max<int>(1, int(movie->timeline.frames.size()));
    for (int f = 0; f < frames; ++f) {
      player.advance();
      byRect.advance();
      byBounds.advance();
    }
    (void)player.takeChanged(target);
    double total = 0, largest = 0;
    int still = 0;
    qint64 drawNs = 0, rectNs = 0, boundNs = 0;
    QElapsedTimer t;
    for (int f = 0; f < frames; ++f) {
      player.advance();
      byRect.advance();
      byBounds.advance();
      const QRegion changed = player.takeChanged(target);
      const double share = 100.0 * double(areaOf(changed)) / (w * h);
      total += share;
      largest = std::max(largest, share);
      if (changed.isEmpty()) ++still;
      t.start();
      if (!changed.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRegion(changed);
        playerPainter.paint(player, p, target);
      }
      drawNs += t.nsecsElapsed();
      // The same area drawn one rectangle at a time, and as the screens draw it: the bounding rectangle of the
      // area that repaints it exactly.
      t.start();
      for (const QRect& r : changed) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(r);
        byRectPainter.paint(byRect, p, target);
      }
      rectNs += t.nsecsElapsed();
      t.start();
      if (!changed.isEmpty()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(swf::Player::repaintArea(changed, target).boundingRect());
        byBoundsPainter.paint(byBounds, p, target);
      }
      boundNs += t.nsecsElapsed();
    }
    // Every frame of a second loop drawn whole, as the screens did before they knew what changed.
    t.start();
    for (int f = 0; f < frames; ++f) {
      player.advance();
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      playerPainter.paint(player, p, target);
    }
    const double wholeMs = double(t.nsecsElapsed()) * 1e-6 / frames;
    const char* name = std::strrchr(argv[i], '/') ? std::strrchr(argv[i], '/') + 1 : argv[i];
    const double repaints = double(frames - still) * player.frameRate() / frames;
    std::printf("| %s | %d | %.1f / %.1f | %d | %.1f | %.2f / %.2f / %.2f | %.2f |\n", name, frames, total / frames,
                largest, still, repaints, double(drawNs) * 1e-6 / frames, double(rectNs) * 1e-6 / frames,
                double(boundNs) * 1e-6 / frames, wholeMs);
  }
  return 0;
}
