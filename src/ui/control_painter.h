#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

#include "ui/letterbox.h"

class QPainter;

namespace ui {

class Control;
class PictureObject;

// Draws a screen's picture on a painter of its window: the bands beside it, its background, its controls in their
// layers and order, the keyboard's focus frame and, in full screen, the close button. Everything is drawn at the
// letterbox's scale (pictures from their sources, labels with their font, lines as vectors).
class ControlPainter {
 public:
  // The current frame of the movie shown by an animation player whose box takes `window` (window pixels); null
  // when it shows no readable movie.
  using MovieFrame = std::function<const QImage*(const Control& player, const QRect& window)>;

  ControlPainter(QPainter& p, const Letterbox& box, qreal dpr, MovieFrame movieFrame);

  // What lies under every control in `dirty`: the bands, and the screen's picture (or its plain face) over the
  // picture's area.
  void paintBackground(const QRegion& dirty, const PictureObject* background);
  // The shown controls of a layer that touch `dirty`, from the back; `origin` is their frame's corner (pixels).
  void paintLayer(const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin = {});
  void paintFocusMark(const Control& c, const QRegion& dirty);
  // `focused`: the keyboard is on it, marked with the blue frame of the picture buttons.
  void paintCloseButton(const QRect& r, bool hover, bool focused);

 private:
  void paintControl(const Control& c, const QRect& r, const QRect& w);
  void onPicture();

  QPainter& p_;
  Letterbox box_;
  qreal dpr_;
  MovieFrame movieFrame_;
};

// The window area the keyboard's focus frame around a control touches (the control's box in picture pixels).
QRect focusMarkArea(const Letterbox& box, const QRect& controlPixels);

}  // namespace ui
