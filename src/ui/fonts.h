#pragma once

#include <QFont>
#include <QString>

namespace ui {

// The font of a label: family and size in points, normal weight. Sizes follow the twip grid (20 twips to the
// point, 15 to the pixel), whatever the display's own resolution.
QFont labelFont(const QString& family, double points);

}  // namespace ui
