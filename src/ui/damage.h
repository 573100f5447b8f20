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
  // A window area to draw again. A piece moving a few pixels a tick, several ticks to a picture, has places that
  // share their columns and overlap: they are kept as one rectangle, which is exactly their union.
  void add(const QRect& windowArea);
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

// The rectangles of a region, joined again where they lie one on another with the same columns: a region cuts its
// rectangles into bands of rows, so a piece that shares some rows with another comes in several pieces.
std::vector<QRect> joinedColumns(const QRegion& region);

// Takes `hole` out of a set of rectangles, cutting each it overlaps into the parts around it.
void subtractRect(std::vector<QRect>& rects, const QRect& hole);

}  // namespace ui
