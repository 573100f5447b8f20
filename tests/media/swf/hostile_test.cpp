// Movies built to cost unbounded time or memory, each read and drawn within the budgets of a movie: past a budget
// the movie draws what it can and goes on playing. Small versions of each kind, with small budgets where the
// kind is about a budget.
#include "hostile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <functional>
#include <vector>

#include "movie_cache.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

QImage draw(const std::shared_ptr<const swf::Movie>& m, int frames = 1) {
  swf::Player player(m);
  swf::Painter painter;
  QImage image(640, 480, QImage::Format_RGB32);
  for (int f = 0; f < frames; ++f) {
    QPainter p(&image);
    EXPECT_TRUE(painter.paint(player, p, QRectF(0, 0, 640, 480)));
    p.end();
    player.advance();
  }
  return image;
}

// Whether the square of row `row`, column `column` of a sprite crowd (hostile::spriteCrowd) is drawn.
bool crowdShows(const QImage& image, int row, int column) {
  return image.pixel(column * 20 + 7, row * 20 + 7) != qRgb(255, 255, 255);
}

// Whether any pixel of `area` is not white.
bool inked(const QImage& image, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return true;
  return false;
}

// The elements of the paths of character `id` as built.
size_t builtElements(const std::shared_ptr<const swf::Movie>& m, uint16_t id) {
  const swf::CharacterRef* ref = m->find(id);
  if (!ref) return 0;
  const auto g = swf::renderCacheOf(m)->geometry(*ref);
  return g ? g->elements : 0;
}

int decodedBitmaps(const std::shared_ptr<const swf::Movie>& m, int count) {
  auto cache = swf::renderCacheOf(m);
  int decoded = 0;
  for (int i = 0; i < count; ++i) decoded += cache->bitmap(uint16_t(2 * i + 1)) != nullptr;
  return decoded;
}

}  // namespace

TEST(SwfHostile, EachKindDrawsWithinItsBudget) {
  if (!QGuiApplication::instance()) {  // text in the system's font is drawn only with one
    static int argc = 1;
    static char name[] = "swf_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
  }
  swf::RenderBudget small;
  small.shapeEdges = 1000;
  small.pixelBytes = 2 * 64 * 64 * 4 + 100;
  // Fill work enough for whatever a row draws.
  swf::RenderBudget anyFill;
  anyFill.fillWork = 1e12;
  // Edges built for one text of three glyphs of 1,000 edges, and not for one more.
  swf::RenderBudget fewEdges;
  fewEdges.builtEdges = 3'500;
  fewEdges.fillWork = 1e12;
  swf::RenderBudget fewerEdges = fewEdges;
  fewerEdges.builtEdges = 2'500;
  swf::RenderBudget fewObjects, fewInstances;
  fewObjects.displayObjects = 3 * 9;
  fewInstances.spriteInstances = 2;
  const struct {
    const char* kind;
    QByteArray bytes;
    swf::RenderBudget budget;
    std::function<void(const std::shared_ptr<const swf::Movie>&)> check;
  } rows[] = {
      // 20 px high: each row is crossed by all its edges, but there are few rows.
      {"zig-zag within the shape budget", hostile::zigzag(800, 400), small,
       [](const auto& m) { EXPECT_NE(draw(m).pixel(320, 10), qRgb(255, 255, 255)); }},
      {"zig-zag past it: nothing of it", hostile::zigzag(1200, 400), small,
       [](const auto& m) { EXPECT_EQ(draw(m).pixel(320, 10), qRgb(255, 255, 255)); }},
      // The whole frame high: within the shape budget, but each of its 470 rows holds 640 cells, each walked for
      // each of the 800 edges that cross it (seconds of filling).
      {"zig-zag of every row crossed by all its edges: past the fill work, nothing of it", hostile::zigzag(800), small,
       [](const auto& m) { EXPECT_EQ(draw(m).pixel(320, 240), qRgb(255, 255, 255)); }},
      {"spokes into one point: one fill",
       hostile::spokes(10000),
       {},
       [](const auto& m) {
         const auto g = swf::renderCacheOf(m)->shape(0);
         ASSERT_EQ(g->groups.size(), 1u);
         ASSERT_EQ(g->groups[0].fills.size(), 1u);
         EXPECT_TRUE(g->groups[0].fills[0].path.contains(QPointF(320 * 20 + 7, 100 * 20)));
       }},
      {"spokes drawn: past the fill work, nothing of them",
       hostile::spokes(10000),
       {},
       [](const auto& m) { EXPECT_EQ(draw(m).pixel(320, 100), qRgb(255, 255, 255)); }},
      {"lossless bitmaps past the pixel budget", hostile::losslessBitmaps(4, 64, 64), small,
       [](const auto& m) {
         draw(m);
         EXPECT_EQ(decodedBitmaps(m, 4), 2);
       }},
      {"JPEGs declaring more than they hold", hostile::declaredJpegs(3, 64, 64), small,
       [](const auto& m) {
         draw(m);
         EXPECT_LE(decodedBitmaps(m, 3), 2);
       }},
      {"filters stacked on one object",
       hostile::filtered(2, 85),
       {},
       [](const auto& m) {
         const auto& place = std::get<swf::PlaceCommand>(m->timeline.frames[0].commands.at(1));
         ASSERT_TRUE(place.filters.has_value());
         EXPECT_EQ(place.filters->size(), 16u);
       }},
      {"a deep sprite chain",
       hostile::spriteChain(3000),
       {},
       [](const auto& m) {
         EXPECT_FALSE(swf::Player(m).animates());
         draw(m, 2);
       }},
      {"morphs within the shape budget", hostile::morphs(2, 800, 600), small,
       [](const auto& m) { EXPECT_NE(draw(m).pixel(320, 10), qRgb(255, 255, 255)); }},
      {"morphs past it: nothing of them", hostile::morphs(2, 1200, 600), small,
       [](const auto& m) { EXPECT_EQ(draw(m).pixel(320, 10), qRgb(255, 255, 255)); }},
      {"an edit text of copies of a large glyph: those within a text's edges", hostile::editTextOfGlyph(50'000, 6),
       anyFill,
       [](const auto& m) {
         // Glyphs 20 px wide, about 21 px apart from x = 2: four of 50,000 edges fit in one text.
         const QImage image = draw(m);
         EXPECT_TRUE(inked(image, QRect(2 + 3 * 21 + 4, 4, 12, 16)));
         EXPECT_FALSE(inked(image, QRect(2 + 4 * 21 + 2, 0, 40, 30)));
       }},
      // Each row of the text is crossed by all of its 200,000 edges: far past the fill work of a drawing.
      {"the same text: past the fill work, nothing of it",
       hostile::editTextOfGlyph(50'000, 6),
       {},
       [](const auto& m) { EXPECT_FALSE(inked(draw(m), QRect(0, 0, 200, 30))); }},
      {"an edit text within the movie's built edges", hostile::editTextOfGlyph(1000, 3), fewEdges,
       [](const auto& m) { EXPECT_TRUE(inked(draw(m), QRect(2 + 2 * 21 + 4, 4, 12, 16))); }},
      {"the same text past them: nothing of it", hostile::editTextOfGlyph(1000, 3), fewerEdges,
       [](const auto& m) { EXPECT_FALSE(inked(draw(m), QRect(0, 0, 200, 30))); }},
      // 10,000 W's on a line 640 px wide: those past its right side are never made, so the field is built as one
      // of 100 (both run past it) and draws the same.
      {"fields in the system's font far longer than their bounds: what shows of them",
       hostile::deviceEditTexts(3, 10'000),
       {},
       [](const auto& m) {
         const auto shorter =
             swf::parseMovie(hostile::deviceEditTexts(3, 100), swf::ReaderLimits{}, swf::RenderBudget{});
         ASSERT_NE(shorter, nullptr);
         EXPECT_GT(builtElements(m, 3), 0u);
         EXPECT_EQ(builtElements(m, 3), builtElements(shorter, 3));
         const QImage image = draw(m);
         EXPECT_EQ(image, draw(shorter));
         EXPECT_TRUE(inked(image, QRect(600, 40, 30, 14)));
       }},
      {"objects past those alive in a player: the rest are not placed", hostile::spriteCrowd(8, 8), fewObjects,
       [](const auto& m) {
         // Each instance is nine objects: the first three are whole, the fourth not even placed.
         const QImage image = draw(m);
         for (int row = 0; row < 3; ++row)
           for (int column = 0; column < 8; ++column) EXPECT_TRUE(crowdShows(image, row, column));
         EXPECT_FALSE(crowdShows(image, 3, 0));
         EXPECT_FALSE(crowdShows(image, 7, 7));
       }},
      {"the same crowd within them",
       hostile::spriteCrowd(8, 8),
       {},
       [](const auto& m) { EXPECT_TRUE(crowdShows(draw(m), 7, 7)); }},
      {"sprites placed and removed, many more than may be alive at once", hostile::spriteComingAndGoing(), fewInstances,
       [](const auto& m) {
         swf::Player player(m);
         for (int i = 0; i < 20; ++i) player.advance();
         QImage image(640, 480, QImage::Format_RGB32);
         QPainter p(&image);
         player.paint(p, QRectF(0, 0, 640, 480));
         p.end();
         EXPECT_TRUE(crowdShows(image, 0, 0));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    QString error;
    auto m = swf::parseMovie(row.bytes, swf::ReaderLimits{}, row.budget, &error);
    ASSERT_NE(m, nullptr) << error.toStdString();
    row.check(m);
  }
}

TEST(SwfHostile, ActionListsShareOneAllowanceOfSteps) {
  // Two frames: a flood of lists that loop on themselves, then a stop. Within the allowance the stop is read and
  // the movie stays on its first frame; a flood past it leaves the rest of the movie's actions unread.
  auto stopAfter = [](int lists) {
    QByteArray tags;
    for (int i = 0; i < lists; ++i) tags += doAction(record(0x99, Bits().u16(uint16_t(-5)).bytes()));
    return movie(tags + doAction(actionStop()) + showFrame() + showFrame() + end(), 2000, 2000, 12 << 8, 2);
  };
  swf::ReaderLimits limits;
  limits.maxActionSteps = 5 * 4096;
  for (const auto& [lists, stops] : {std::pair{3, true}, std::pair{6, false}}) {
    SCOPED_TRACE(lists);
    auto m = swf::parseMovie(stopAfter(lists), limits, swf::RenderBudget{});
    ASSERT_NE(m, nullptr);
    swf::Player player(m);
    player.advance();
    EXPECT_EQ(player.currentFrame(), stops ? 0 : 1);
  }
}

TEST(SwfHostile, BitmapsPastADrawingsAllowanceComeInTheNextDrawings) {
  // A drawing that must end in time decodes about 20 KiB here: four 64 x 64 bitmaps (16 KiB each) come over four
  // drawings, the last not whole until the fourth; four 8 x 8 ones are all decoded by the first. The last drawing
  // is the same as one without a deadline.
  swf::RenderBudget allowance;
  allowance.decodedBytesPerDrawing = 20 * 1024;
  // One 64 x 64 lossless bitmap inflated 5 KiB a drawing: whole in the fourth.
  swf::RenderBudget slices;
  slices.inflatedBytesPerDrawing = 5 * 1024;
  const struct {
    const char* kind;
    QByteArray bytes;
    swf::RenderBudget budget;
    std::vector<bool> whole;
  } rows[] = {
      {"64 x 64 lossless", hostile::losslessBitmaps(4, 64, 64), allowance, {false, false, false, true}},
      {"8 x 8 JPEG", hostile::declaredJpegs(4, 8, 8), allowance, {true, true, true, true}},
      {"64 x 64 lossless inflated in slices", hostile::losslessBitmaps(1, 64, 64), slices, {false, false, false, true}},
  };
  for (const auto& [kind, bytes, budget, expected] : rows) {
    SCOPED_TRACE(kind);
    auto m = swf::parseMovie(bytes, swf::ReaderLimits{}, budget, nullptr);
    ASSERT_NE(m, nullptr);
    swf::Player player(m);
    swf::Painter painter;
    painter.setDeadline(QDeadlineTimer(std::chrono::hours(1)));
    QImage image(640, 480, QImage::Format_RGB32);
    std::vector<bool> whole;
    for (int i = 0; i < 4; ++i) {
      QPainter p(&image);
      whole.push_back(painter.paint(player, p, QRectF(0, 0, 640, 480)));
    }
    EXPECT_EQ(whole, expected);
    auto fresh = swf::parseMovie(bytes, swf::ReaderLimits{}, budget, nullptr);
    EXPECT_EQ(image, draw(fresh));
  }
}

TEST(SwfHostile, EditTextGlyphsCountAgainstTheMoviesItems) {
  // Each character of a field drawn in its embedded font costs the edges of its glyph (1,000 here), as many as one
  // text draws at most: 200 copies cost what 400 do.
  const struct {
    int copies;
    qsizetype maxItems;
    bool readable;
  } rows[] = {
      {3, 10'000, true}, {20, 10'000, false}, {200, 210'000, true}, {400, 210'000, true}, {400, 190'000, false},
  };
  for (const auto& [copies, maxItems, readable] : rows) {
    SCOPED_TRACE(testing::Message() << copies << " copies, " << maxItems << " items");
    swf::ReaderLimits limits;
    limits.maxItems = maxItems;
    EXPECT_EQ(swf::parseMovie(hostile::editTextOfGlyph(1000, copies), limits, swf::RenderBudget{}) != nullptr,
              readable);
  }
}

TEST(SwfHostile, DeviceTextCharactersCountAgainstTheMoviesItems) {
  // A field in the system's font costs each character as 32 edges, at most what one text draws (200,000): a field
  // of 100 W's 1 + 100 + 3,200 items, one of 10,000 1 + 10,000 + 200,000.
  const struct {
    int fields, chars;
    qsizetype maxItems;
    bool readable;
  } rows[] = {
      {1, 100, 4'000, true},  {1, 100, 3'000, false},     {2, 100, 7'000, true},
      {2, 100, 6'000, false}, {1, 10'000, 215'000, true}, {1, 10'000, 205'000, false},
  };
  for (const auto& [fields, chars, maxItems, readable] : rows) {
    SCOPED_TRACE(testing::Message() << fields << " x " << chars << " characters, " << maxItems << " items");
    swf::ReaderLimits limits;
    limits.maxItems = maxItems;
    EXPECT_EQ(swf::parseMovie(hostile::deviceEditTexts(fields, chars), limits, swf::RenderBudget{}) != nullptr,
              readable);
  }
}

TEST(SwfHostile, MorphShapesShareOneAllowanceOfEdges) {
  // Three morph shapes of 100 edges, start and end: 200 edges each. One that would pass what is left is read no
  // further and has no edges, nor has any after it.
  const struct {
    qsizetype maxMorphEdges;
    std::vector<bool> withEdges;
  } rows[] = {
      {600, {true, true, true}},
      {599, {true, true, false}},
      {450, {true, true, false}},
      {199, {false, false, false}},
  };
  for (const auto& [maxMorphEdges, withEdges] : rows) {
    SCOPED_TRACE(maxMorphEdges);
    swf::ReaderLimits limits;
    limits.maxMorphEdges = maxMorphEdges;
    auto m = swf::parseMovie(hostile::morphs(3, 100, 600), limits, swf::RenderBudget{});
    ASSERT_NE(m, nullptr);
    std::vector<bool> read;
    for (const swf::MorphShape& morph : m->morphs) read.push_back(!morph.start.groups.empty());
    EXPECT_EQ(read, withEdges);
  }
}
