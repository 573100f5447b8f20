#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <functional>
#include <vector>

#include "ui/letterbox.h"
#include "ui/picture.h"

class QPainter;

namespace ui {

class Control;
class Screen;

// Draws a screen's picture on a painter of its window: the bands beside it, its background, its controls in their
// layers and order, the keyboard's focus frame and, in full screen, the close button. Everything is drawn at the
// letterbox's scale (pictures from their sources, labels with their font, lines as vectors).
class ControlPainter {
 public:
  // The current frame of the movie shown by an animation player whose box takes `window` (window pixels); null
  // when it shows no readable movie.
  using MovieFrame = std::function<const QImage*(const Control& player, const QRect& window)>;

  ControlPainter(QPainter& p, const Letterbox& box, qreal dpr, MovieFrame movieFrame);

  // The screen's picture in `dirty`: its background, except where something in `cover` (opaque controls) hides it,
  // and the screen's shown controls in their layers. It is drawn a rectangle at a time, each the
  // painter's whole clip: Qt copies a picture into a clip of one rectangle line by line, where a clip of many makes
  // it go span by span, and setting a clip costs a pass over every rectangle being drawn.
  void paint(const QRegion& dirty, const std::vector<QRect>& cover, const PictureObject* background,
             const Screen* screen);
  void paintFocusMark(const Control& c, const QRegion& dirty);
  // `focused`: the keyboard is on it, marked with the blue frame of the picture buttons.
  void paintCloseButton(const QRect& r, bool hover, bool focused);

 private:
  // A control to draw, with its places: `r` on the picture, `w` in the window, `area` what drawing it touches, and
  // `clip` the clip it is drawn in when `clipped`.
  struct Placed {
    const Control* control;
    QRect r, w, area;
    bool clipped;
    QRect clip;
  };
  // The shown controls of a layer that touch `dirty`, in drawing order; `origin` is their frame's corner (pixels),
  // `frame` its window area.
  void place(const std::vector<Control*>& layer, const QRegion& dirty, QPoint origin, const QRect* frame,
             std::vector<Placed>& placed) const;
  PictureObject::Part backgroundPart(const QRect& under, const PictureObject* background) const;
  void paintBackground(const std::vector<QRect>& area, const PictureObject::Part& part);
  void paintControl(const Control& c, const QRect& r, const QRect& w);
  QRect opaqueImageArea(QPoint at, const QImage* image) const;
  QSize pictureSize(const Control& c, const QRect& w) const;
  bool drawsInside(const Control& c, const QRect& w) const;
  void onPicture();

  QPainter& p_;
  Letterbox box_;
  qreal dpr_;
  MovieFrame movieFrame_;
};

// Where the shown picture boxes of a layer (its own controls, not those in its frames) cover the picture: they are
// opaque to their edges, so nothing under them needs drawing.
void addOpaqueAreas(const std::vector<Control*>& layer, const Letterbox& box, std::vector<QRect>& cover);

// The window area the keyboard's focus frame around a control touches (the control's box in picture pixels).
QRect focusMarkArea(const Letterbox& box, const QRect& controlPixels);

}  // namespace ui
