// The parsed contents of an SWF movie: plain data, no drawing.
//
// The reader (reader.h) fills these structures; the player (swf.h) turns them into
// painter paths once per movie and draws them. Coordinates are in twips (1/20 pixel),
// y grows downwards, as in the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace swf {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};

// x' = sx*x + r1*y + tx,  y' = r0*x + sy*y + ty  (translation in twips).
struct Matrix {
  double sx = 1, r0 = 0, r1 = 0, sy = 1, tx = 0, ty = 0;
  bool operator==(const Matrix&) const = default;
};

// c' = clamp(c * mult / 256 + add), per channel in the order r, g, b, a.
struct ColorTransform {
  int mult[4] = {256, 256, 256, 256};
  int add[4] = {0, 0, 0, 0};
  bool isIdentity() const;
  Rgba apply(Rgba c) const;
  // This transform applied first, then `outer` (a child inside its parent).
  ColorTransform then(const ColorTransform& outer) const;
  bool operator==(const ColorTransform&) const = default;
};

struct Rect {
  int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t width() const { return xmax - xmin; }
  int32_t height() const { return ymax - ymin; }
};

struct GradientStop {
  uint8_t ratio = 0;
  Rgba color;
};

enum class FillKind : uint8_t { Solid, Linear, Radial, FocalRadial, Bitmap };
enum class Spread : uint8_t { Pad, Reflect, Repeat };

struct FillStyle {
  FillKind kind = FillKind::Solid;
  Rgba color;                       // solid fills
  Matrix matrix;                    // gradient square (-16384..16384) to shape space
  std::vector<GradientStop> stops;  // gradients
  Spread spread = Spread::Pad;
  bool linearRgb = false;  // gradient colours interpolated in linear light
  double focal = 0;        // focal radial: -1..1 along the x axis
  // Bitmap fills: the matrix maps bitmap pixels to shape twips (20 per pixel unscaled).
  uint16_t bitmapId = 0;
  bool clipped = false;  // outside the bitmap its edge pixels continue; otherwise it repeats
  bool smoothed = true;
};

enum class Cap : uint8_t { Round, None, Square };
enum class Join : uint8_t { Round, Bevel, Miter };

struct LineStyle {
  uint16_t width = 0;  // twips
  Rgba color;
  Cap startCap = Cap::Round, endCap = Cap::Round;
  Join join = Join::Round;
  double miterLimit = 3;
  bool noClose = false;
  bool nonScaling = false;  // both NoHScale and NoVScale set
  // The width follows only the vertical (noHScale) or only the horizontal (noVScale) scale.
  bool noHScale = false, noVScale = false;
  std::optional<FillStyle> fill;  // LINESTYLE2 with HasFill
};

// One edge of a shape, with the styles in force when it was drawn. Style indices are
// 1-based into its group's arrays; 0 means none. A straight edge has its control point
// at its start.
struct Edge {
  int32_t x0 = 0, y0 = 0, cx = 0, cy = 0, x1 = 0, y1 = 0;
  bool curved = false;
  uint16_t fill0 = 0, fill1 = 0, line = 0;
};

// Styles declared together, and the edges that use them. A later group is drawn above
// the earlier ones.
struct StyleGroup {
  std::vector<FillStyle> fills;
  std::vector<LineStyle> lines;
  std::vector<Edge> edges;
};

struct Shape {
  uint16_t id = 0;
  int version = 1;  // 1..4 for DefineShape..DefineShape4
  Rect bounds;
  bool windingRule = false;  // non-zero instead of even-odd filling
  std::vector<StyleGroup> groups;
};

// How an object is composited onto what lies below it (PlaceObject3, button records).
enum class BlendMode : uint8_t {
  Normal = 1,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight
};

enum class FilterKind : uint8_t {
  DropShadow,
  Blur,
  Glow,
  Bevel,
  ColorMatrix,
  GradientGlow,
  GradientBevel,
  Convolution
};

// The filters drawn: drop shadow, blur, glow, bevel, colour matrix, convolution and the
// gradient glow and bevel. Distances in pixels.
struct Filter {
  FilterKind kind = FilterKind::Blur;
  Rgba color;      // shadow or glow colour; bevel: shadow
  Rgba highlight;  // bevel
  double blurX = 0, blurY = 0, angle = 0, distance = 0, strength = 1;
  bool inner = false, knockout = false, onTop = false;
  // Off: only the shadow, glow or bevel is drawn, not the object it comes from.
  bool compositeSource = true;
  int passes = 1;  // 0 blurs nothing
  // Colour matrix: four rows of five, on unpremultiplied 0..255 values (r, g, b, a, 1).
  // Convolution: `columns` x `rows` weights, row by row; `color` is used outside the image
  // unless `clamp` repeats its edge.
  std::vector<float> matrix;
  int columns = 0, rows = 0;
  double divisor = 1, bias = 0;
  bool clamp = true, preserveAlpha = false;
  // Gradient glow and bevel: the colour for each strength of the effect.
  std::vector<GradientStop> stops;
};

// A frame action the player runs itself; every other action is skipped.
enum class ActionKind : uint8_t { Play, Stop, NextFrame, PrevFrame, GotoFrame, GotoLabel };

struct FrameAction {
  ActionKind kind = ActionKind::Stop;
  int frame = 0;      // GotoFrame: 0-based
  std::string label;  // GotoLabel
  // The timeline acted on, as steps from the one running the action: "_root", "_parent" or an instance name
  // each; empty for that timeline itself.
  std::vector<std::string> target;
  bool operator==(const FrameAction&) const = default;
};

struct PlaceCommand {
  uint16_t depth = 0;
  bool move = false;
  std::optional<uint16_t> character;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> cxform;
  std::optional<uint16_t> ratio;
  std::optional<uint16_t> clipDepth;
  std::optional<BlendMode> blend;
  std::optional<std::vector<Filter>> filters;
  std::optional<bool> visible;
  std::optional<Rgba> opaqueBackground;  // a solid backing of the object's bounds
  std::optional<std::string> name;       // the instance name actions reach it by
};

struct RemoveCommand {
  uint16_t depth = 0;
};

using Command = std::variant<PlaceCommand, RemoveCommand>;

struct Frame {
  std::vector<Command> commands;     // applied in order when the frame is entered
  std::vector<FrameAction> actions;  // run once the frame's display list is built
};

struct Timeline {
  std::vector<Frame> frames;                        // never empty once read
  std::vector<std::pair<std::string, int>> labels;  // FrameLabel names and their frames
};

// One character a button shows in some of its states.
struct ButtonRecord {
  enum State : uint8_t { Up = 1, Over = 2, Down = 4, Hit = 8 };
  uint8_t states = 0;
  uint16_t character = 0;
  uint16_t depth = 0;
  Matrix matrix;
  ColorTransform cxform;
  BlendMode blend = BlendMode::Normal;
  std::vector<Filter> filters;
};

// Actions a button runs on pointer transitions (DefineButton2 condition bits).
struct ButtonAction {
  enum Condition : uint16_t {
    OverDownToIdle = 0x0001,
    IdleToOverUp = 0x0100,
    OverUpToIdle = 0x0200,
    OverUpToOverDown = 0x0400,
    OverDownToOverUp = 0x0800,
    OverDownToOutDown = 0x1000,
    OutDownToOverDown = 0x2000,
    OutDownToIdle = 0x4000,
    IdleToOverDown = 0x8000,
  };
  uint16_t conditions = 0;
  std::vector<FrameAction> actions;
};

struct Button {
  uint16_t id = 0;
  std::vector<ButtonRecord> records;
  std::vector<ButtonAction> actions;
};

struct Sprite {
  uint16_t id = 0;
  Timeline timeline;
};

// A bitmap as stored: decoded by the renderer (bitmap.h), so reading stays cheap.
enum class BitmapFormat : uint8_t { Jpeg, Lossless, Lossless2 };

struct Bitmap {
  uint16_t id = 0;
  BitmapFormat format = BitmapFormat::Jpeg;
  std::vector<uint8_t> data;   // JPEG/PNG/GIF bytes, or the zlib-compressed pixels of a lossless bitmap
  std::vector<uint8_t> alpha;  // JPEG: zlib-compressed alpha plane, one byte per pixel (may be empty)
  bool usesTables = false;     // DefineBits: the movie's JPEGTables come first
  // Lossless bitmaps: 3 colour-mapped, 4 15-bit, 5 24/32-bit.
  uint8_t losslessFormat = 0;
  uint16_t width = 0, height = 0;
  uint16_t colorTableSize = 0;  // entries (1..256)
};

// A shape tween: start and end states whose edges pair one to one, and whose fill and
// line styles pair by index. Both use a single style group; edges carry the styles
// chosen in the start records.
struct MorphShape {
  uint16_t id = 0;
  int version = 1;  // 1 DefineMorphShape, 2 DefineMorphShape2
  Shape start, end;
};

// Glyph outlines in font units: `emSize` units per em (1024, or 20480 for DefineFont3).
struct Font {
  uint16_t id = 0;
  double emSize = 1024;
  std::vector<std::vector<Edge>> glyphs;  // fill0 or fill1 = 1 marks the inside
  std::vector<uint16_t> codes;            // character of each glyph, when known
  std::vector<int16_t> advances;          // layout advance of each glyph, when known
  bool hasLayout = false;
  int ascent = 0, descent = 0, leading = 0;  // font units
  std::string name;
  bool bold = false, italic = false;
};

struct TextGlyph {
  uint32_t index = 0;  // into the font's glyphs
  int32_t advance = 0;
};

// Glyphs sharing a font, colour and height, on one line.
struct TextRun {
  uint16_t fontId = 0;
  Rgba color;
  int32_t x = 0, y = 0;  // reference point of the first glyph, twips in the text's space
  uint16_t height = 0;   // em size in twips
  std::vector<TextGlyph> glyphs;
};

struct Text {
  uint16_t id = 0;
  Rect bounds;
  Matrix matrix;
  std::vector<TextRun> runs;
};

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

struct EditText {
  uint16_t id = 0;
  Rect bounds;
  bool wordWrap = false, multiline = false, password = false, html = false, useOutlines = false, border = false;
  bool hasFont = false;
  uint16_t fontId = 0;
  uint16_t height = 240;  // twips
  Rgba color{0, 0, 0, 255};
  TextAlign align = TextAlign::Left;
  uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
  int16_t leading = 0;
  std::string text;  // UTF-8 (SWF 6+) as stored; HTML when `html`
};

enum class CharacterKind : uint8_t { Shape, Sprite, Bitmap, Morph, Font, Text, EditText, Button };

struct CharacterRef {
  CharacterKind kind;
  uint32_t index;  // into the Movie vector of that kind
};

struct Movie {
  int version = 0;
  bool compressed = false;
  Rect frameSize;        // twips
  double frameRate = 0;  // as stored (may be 0)
  uint16_t headerFrameCount = 0;
  Rgba background{255, 255, 255, 255};
  std::vector<Shape> shapes;
  std::vector<Sprite> sprites;
  std::vector<Bitmap> bitmaps;
  std::vector<uint8_t> jpegTables;  // shared by DefineBits bitmaps
  std::vector<MorphShape> morphs;
  std::vector<Font> fonts;
  std::vector<Text> texts;
  std::vector<EditText> editTexts;
  std::vector<Button> buttons;
  std::unordered_map<uint16_t, CharacterRef> dictionary;
  Timeline timeline;

  const CharacterRef* find(uint16_t id) const {
    auto it = dictionary.find(id);
    return it == dictionary.end() ? nullptr : &it->second;
  }
};

}  // namespace swf
