/*
 * Places the picture in a window and converts picture rectangles to window pixels, and controls'
 * twips to picture pixels.
 */
#include "ui/letterbox.h"

#include <algorithm>
#include <cmath>

#include "ui/control.h"
#include "ui/picture.h"

namespace ui {

Letterbox Letterbox::fitting(QSize window) {
  // The smaller ratio fits both ways: 1920 × 1080 gives min(3, 2.25) = 2.25, a 1440 × 1080 picture
  // with its corner at (240, 0).
  const qreal s = std::min(qreal(window.width()) / kPictureWidth, qreal(window.height()) / kPictureHeight);
  Letterbox box;
  // An empty window would give scale 0, by which toPicture divides.
  box.scale_ = s > 0 ? s : 1.0;
  box.origin_ = QPoint(int(std::lround((window.width() - kPictureWidth * box.scale_) / 2)),
                       int(std::lround((window.height() - kPictureHeight * box.scale_) / 2)));
  return box;
}

QRect Letterbox::toWindow(const QRect& r) const {
  return QRect(origin_.x() + int(std::lround(r.x() * scale_)), origin_.y() + int(std::lround(r.y() * scale_)),
               int(std::lround(r.width() * scale_)), int(std::lround(r.height() * scale_)));
}

QRect Letterbox::windowArea(const QRect& r) const {
  if (scale_ == 1.0) return r.translated(origin_);
  // QRect includes its second corner, so the rounded-up edge adds a spare pixel.
  const QRect outer(
      QPoint(origin_.x() + int(std::floor(r.x() * scale_)), origin_.y() + int(std::floor(r.y() * scale_))),
      QPoint(origin_.x() + int(std::ceil((r.x() + r.width()) * scale_)),
             origin_.y() + int(std::ceil((r.y() + r.height()) * scale_))));
  return outer.united(toWindow(r));
}

int px(float twips) { return int(std::lround(twipsToPixels(twips))); }

QRect pixelRect(const Control& c) {
  QPoint origin;
  // Each frame is rounded on its own, then summed outwards.
  for (const Control* f = c.frame(); f; f = f->frame()) origin += QPoint(px(f->Left()), px(f->Top()));
  return QRect(origin.x() + px(c.Left()), origin.y() + px(c.Top()), px(c.Width()), px(c.Height()));
}

}  // namespace ui
