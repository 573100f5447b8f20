/*
 * Draws a panel from its stored rectangles, back to front: dimming, shadow, card, title, lines,
 * field, buttons. The painter is moved and scaled once, so everything after that is given in
 * picture pixels and grows with the picture. It only reads the panel; the focused and pressed
 * buttons must be set before the call.
 */
#include "ui/panel_paint.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "ui/panel.h"
#include "ui/picture.h"

namespace ui {

namespace {

QRectF picturePixels(const QRectF& twips) {
  return {twips.x() / kTwipsPerPixel, twips.y() / kTwipsPerPixel, twips.width() / kTwipsPerPixel,
          twips.height() / kTwipsPerPixel};
}

// With no family set, the application's default font is kept. The size is in picture pixels, as
// the painter's scale enlarges it.
QFont panelFont(int pixels, bool bold) {
  QFont f = QFont();
  if (!Panel::fontFamily.isEmpty()) f.setFamily(Panel::fontFamily);
  f.setPixelSize(pixels);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

void paintButton(QPainter& p, const Panel& panel, int i) {
  using namespace panel_colours;
  const QRectF r = picturePixels(panel.buttonRect(i));
  const bool focused = panel.focus() == i, pressed = panel.pressed() == i;
  // The ring is a filled shape 4 px larger on each side, which the button then covers except for
  // its rim. It has to be drawn first.
  if (focused) {
    p.setPen(Qt::NoPen);
    p.setBrush(kFocusRing);
    p.drawRoundedRect(r.adjusted(-4, -4, 4, 4), 14, 14);
  }
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(pressed ? kPressed : kButton);
  // A 2 px pen reaches 1 px to either side of its path, so the inset of 1 keeps the outline within
  // the button's rectangle.
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 11, 11);
  p.setPen(Qt::white);
  p.setFont(panelFont(Panel::kTextPixels, true));
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, panel.contents().buttons[i]);
}

}  // namespace

void paintPanel(QPainter& p, const Panel& panel, QPoint origin, double scale, const QRegion& dirty) {
  using namespace panel_colours;
  p.save();
  // The region is in window coordinates, so it is set before the painter is moved and scaled;
  // afterwards it would be transformed as well.
  p.setClipRegion(dirty);
  p.translate(origin);
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (panel.modal()) p.fillRect(QRectF(0, 0, 640, 480), kDim);
  const QRectF box = picturePixels(panel.rect());
  // A soft shadow, the paper and its green edge.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 0x40));
  p.drawRoundedRect(box.translated(4, 5), 18, 18);
  p.setBrush(kCard);
  p.setPen(QPen(kEdge, 5));
  // Half of the 5 px pen, so that the edge ends exactly on the box.
  p.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), 18, 18);

  const Panel::Contents& contents = panel.contents();
  if (!contents.title.isEmpty()) {
    p.setPen(kEdge);
    // 22 px on a modal panel, 30 px on a card.
    p.setFont(panelFont(Panel::kTitlePixels + (contents.modal ? 0 : 8), true));
    p.drawText(picturePixels(panel.titleRect()), Qt::AlignCenter | Qt::TextSingleLine, contents.title);
  }
  p.setPen(kText);
  p.setFont(panelFont(Panel::kTextPixels, false));
  for (int i = 0; i < contents.lines.size(); ++i) {
    const QRectF line = picturePixels(panel.lineRect(i));
    // Measured with the font set above, in the same units as the row, so a line too long for it
    // ends in an ellipsis instead of running over the edge.
    const QString text = p.fontMetrics().elidedText(contents.lines[i], Qt::ElideRight, int(line.width()));
    p.drawText(line, Qt::AlignCenter | Qt::TextSingleLine, text);
  }
  if (contents.input) {
    p.setPen(QPen(kEdge, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(picturePixels(panel.fieldRect()), 6, 6);
  }
  for (int i = 0; i < panel.buttonCount(); ++i) paintButton(p, panel, i);
  p.restore();
}

}  // namespace ui
