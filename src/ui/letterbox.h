#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

#include "ui/units.h"

namespace ui {

class Control;

// The screens are laid out on a 640×480 picture. In a window the picture is the window; in full screen it is scaled
// uniformly to the largest size that fits and centred, with plain bands beside it. A letterbox is that placing: the
// picture's scale and its top-left corner in the window, and the mapping between picture and window points.
class Letterbox {
 public:
  static constexpr int kPictureWidth = ui::kPictureWidth, kPictureHeight = ui::kPictureHeight;

  Letterbox() = default;  // the picture is the window
  // The largest picture that fits a window of that size, centred in it.
  static Letterbox fitting(QSize window);

  qreal scale() const { return scale_; }
  QPoint origin() const { return origin_; }  // the picture's top-left corner in the window
  bool operator==(const Letterbox&) const = default;

  // The point of the picture under a point of the window (pixels); outside 0..640 × 0..480 over a band.
  QPointF toPicture(QPointF windowPoint) const { return (windowPoint - QPointF(origin_)) / scale_; }
  // Where a rectangle of the picture (pixels) is drawn in the window: the corner is rounded and the size scaled on
  // its own, so that a picture keeps one size wherever it moves.
  QRect toWindow(const QRect& picturePixels) const;
  // Every window pixel a rectangle of the picture (pixels) may touch when drawn at this scale.
  QRect windowArea(const QRect& picturePixels) const;
  // Where the whole picture is drawn.
  QRect pictureRect() const { return toWindow(QRect(0, 0, kPictureWidth, kPictureHeight)); }

 private:
  qreal scale_ = 1.0;
  QPoint origin_;
};

// Twips to whole picture pixels, as controls are drawn.
int px(float twips);
// Where a control lies on the picture, in pixels (inside its frames).
QRect pixelRect(const Control& c);

}  // namespace ui
