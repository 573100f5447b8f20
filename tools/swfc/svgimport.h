// A small reader for the SVG drawings of the game's characters: paths, basic figures,
// groups with transforms, solid colours and linear/radial gradients. Enough to turn one
// element (with everything under it) into the compiler's parts.
#pragma once

#include <QString>
#include <vector>

#include "art.h"

namespace swfc {

// Reads the element with the given id (the whole drawing when id is empty) from the SVG
// text, keeping its position in the drawing: the transforms and styles of its ancestors
// apply. Coordinates stay in the drawing's user units (pixels).
bool importSvg(const QByteArray& svgText, const QString& id, std::vector<Element>& out, QString* error);
bool importSvgFile(const QString& path, const QString& id, std::vector<Element>& out, QString* error);

// "red", "#f00", "#ff0000", "rgb(255,0,0)"; false for anything else.
bool parseColor(const QString& text, QColor& out);

}  // namespace swfc
