#pragma once

#include <QRect>
#include <QRegion>
#include <vector>

namespace ui {

class Letterbox;

// The parts of a window that changed since its last picture, gathered while events run and drawn once they are over:
// one picture for a batch of ticks, however many controls moved in it.
class Damage {
 public:
  // A window area to draw again.
  void add(const QRect& windowArea) { rects_.push_back(windowArea); }
  // Something on the picture (pixels) moved or changed from `was` to `now`: both places are drawn again. A piece
  // moving down by a pixel overlaps where it was, and one rectangle covers both.
  void addMove(const Letterbox& box, const QRect& was, const QRect& now);
  bool empty() const { return rects_.empty(); }
  // All of it as one region, and the damage is cleared.
  QRegion take();

 private:
  std::vector<QRect> rects_;
};

// What of `area`, changed in a window covering `window`, to draw and send to the display. Over the X connection Qt
// sends each changed rectangle that is not the whole window through a buffer of its own, as large as the largest
// rectangle it has sent, and keeps it as long as the window: a rectangle over a quarter of the window (a screen-wide
// change, a movie shown) makes it the whole window, which is sent from the window's picture itself.
QRegion areaToSend(const QRegion& area, const QRect& window);

}  // namespace ui
