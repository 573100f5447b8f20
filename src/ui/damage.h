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

}  // namespace ui
