#pragma once

#include <QColor>
#include <QPoint>
#include <QRegion>

class QPainter;

namespace ui {

class Panel;

// Draws a panel over the picture: `origin` is where the picture's top-left corner lies in the window and `scale`
// the picture's scale, so the panel grows with the picture (a 20 px text is 45 px on a 1080-line board). A modal
// panel first dims the whole picture within `dirty`.
void paintPanel(QPainter& p, const Panel& panel, QPoint origin, double scale, const QRegion& dirty);

// The colours of the panels, also for the tests that look at them.
namespace panel_colours {
inline const QColor kCard{0xFF, 0xF8, 0xE1};    // warm paper
inline const QColor kEdge{0x2E, 0x7D, 0x32};    // the leaves' green
inline const QColor kText{0x3E, 0x27, 0x23};    // dark brown
inline const QColor kButton{0x2E, 0x7D, 0x32};  // white text on it: 5.1:1
inline const QColor kPressed{0x1B, 0x5E, 0x20};
inline const QColor kFocusRing{0xFF, 0xB3, 0x00};  // amber
inline const QColor kDim{0, 0, 0, 0x70};
}  // namespace panel_colours

}  // namespace ui
