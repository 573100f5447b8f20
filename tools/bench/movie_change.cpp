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
#include <functional>
#include <memory>

#include "media/swf/swf.h"

namespace {

qint64 areaOf(const QRegion& r) {
  qint64 a = 0;
  for (const QRect& rect : r) a += qint64(rect.width()) * rect.height();
  return a;
}

// One movie played at a scale: one player per way of drawing, in step, so that each draws every frame for the first
// time, each drawn as the screens draw a movie, with a painter kept beside it.
class MovieChange {
 public:
  MovieChange(const std::shared_ptr<const swf::Movie>& movie, double scale)
      : w_((movie->frameSize.xmax - movie->frameSize.xmin) / 20.0 * scale),
        h_((movie->frameSize.ymax - movie->frameSize.ymin) / 20.0 * scale),
        target_(0, 0, w_, h_),
        image_(QSize(int(std::ceil(w_)), int(std::ceil(h_))), QImage::Format_RGB32),
        player_(movie),
        byRect_(movie),
        byBounds_(movie),
        frames_(std::max<int>(1, int(movie->timeline.frames.size()))) {}

  // One loop to settle every clip inside, one measured, one drawn whole; then the movie's line of the table.
  void print(const char* path) {
    for (int f = 0; f < frames_; ++f) advanceAll();
    (void)player_.takeChanged(target_);
    for (int f = 0; f < frames_; ++f) measureFrame();
    const double wholeMs = wholeFrameMs();
    const char* name = std::strrchr(path, '/') ? std::strrchr(path, '/') + 1 : path;
    const double repaints = double(frames_ - still_) * player_.frameRate() / frames_;
    std::printf("| %s | %d | %.1f / %.1f | %d | %.1f | %.2f / %.2f / %.2f | %.2f |\n", name, frames_, total_ / frames_,
                largest_, still_, repaints, double(drawNs_) * 1e-6 / frames_, double(rectNs_) * 1e-6 / frames_,
                double(boundNs_) * 1e-6 / frames_, wholeMs);
  }

 private:
  void advanceAll() {
    player_.advance();
    byRect_.advance();
    byBounds_.advance();
  }

  // Draws a player's frame into the image, clipped as `clip` sets the painter.
  void draw(swf::Player& player, swf::Painter& painter, const std::function<void(QPainter&)>& clip) {
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    clip(p);
    painter.paint(player, p, target_);
  }

  // What changes from one frame to the next, and what drawing it costs: clipped to the changed region, one
  // rectangle at a time, and as the screens draw it (the bounding rectangle of the area that repaints it exactly).
  void measureFrame() {
    advanceAll();
    const QRegion changed = player_.takeChanged(target_);
    const double share = 100.0 * double(areaOf(changed)) / (w_ * h_);
    total_ += share;
    largest_ = std::max(largest_, share);
    if (changed.isEmpty()) ++still_;
    QElapsedTimer t;
    t.start();
    if (!changed.isEmpty()) draw(player_, playerPainter_, [&](QPainter& p) { p.setClipRegion(changed); });
    drawNs_ += t.nsecsElapsed();
    t.start();
    for (const QRect& r : changed) draw(byRect_, byRectPainter_, [&](QPainter& p) { p.setClipRect(r); });
    rectNs_ += t.nsecsElapsed();
    t.start();
    if (!changed.isEmpty()) {
      const QRect bounds = swf::Player::repaintArea(changed, target_).boundingRect();
      draw(byBounds_, byBoundsPainter_, [&](QPainter& p) { p.setClipRect(bounds); });
    }
    boundNs_ += t.nsecsElapsed();
  }

  // Every frame of a loop drawn whole, as the screens did before they knew what changed.
  double wholeFrameMs() {
    QElapsedTimer t;
    t.start();
    for (int f = 0; f < frames_; ++f) {
      player_.advance();
      draw(player_, playerPainter_, [](QPainter&) {});
    }
    return double(t.nsecsElapsed()) * 1e-6 / frames_;
  }

  const double w_, h_;
  const QRectF target_;
  QImage image_;
  swf::Player player_, byRect_, byBounds_;
  swf::Painter playerPainter_, byRectPainter_, byBoundsPainter_;
  const int frames_;
  double total_ = 0, largest_ = 0;
  int still_ = 0;
  qint64 drawNs_ = 0, rectNs_ = 0, boundNs_ = 0;
};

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
    MovieChange(movie, scale).print(argv[i]);
  }
  return 0;
}
