// Text as shapes: static text from its glyphs, edit text laid out in its embedded font
// or in a system font.
#pragma once

#include "model.h"

namespace swf {

// The edges one text may copy from its glyphs: a glyph that would pass it is left out, so a field repeating a
// huge glyph costs no more than this.
constexpr size_t kMaxTextEdges = 200'000;
// What a character drawn in the system's font is counted as, in edges: a letter's outline as Qt gives it, its
// cubic curves each split in two, is some twenty to forty.
constexpr size_t kDeviceGlyphEdges = 32;

// Glyph outlines of every run, in the text's colours, through the text's matrix. A text that would hold more than
// `maxEdges` edges (what is left of the movie's) is not built further and has none.
Shape textShape(const Text& text, const Movie& movie, size_t maxEdges = SIZE_MAX);
// The initial text of an edit field inside its bounds: its embedded glyphs when it asks
// for outlines and the font has them, otherwise a system sans-serif (only when the
// program has a GUI application; without one, device text draws nothing). Within `maxEdges` as textShape.
Shape editTextShape(const EditText& text, const Movie& movie, size_t maxEdges = SIZE_MAX);

}  // namespace swf
