// The player: what a frame looks like in pixels, how timelines and sprites move on, the
// display-list rules and the movie cache.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "actions.h"
#include "bytes.h"
#include "painting.h"
#include "swf.h"

using namespace swftest;

namespace {

// Column (in pixels) of the first red pixel on row y, or -1.
int firstRed(const QImage& img, int y) {
  for (int x = 0; x < img.width(); ++x)
    if (near(img.pixel(x, y), 255, 0, 0, 10)) return x;
  return -1;
}

// DefineShape3 of one black hairline (a line of width 0, one pixel at any scale) from (x, y), `dx` twips long.
QByteArray hairlineShape(uint16_t id, int32_t x, int32_t y, int32_t dx) {
  Bits s;
  s.u16(id).rect(16, x, x + dx, y, y);
  s.u8(0);                            // no fills
  s.u8(1).u16(0).rgba(0, 0, 0, 255);  // one line, width 0
  s.ub(0, 4).ub(1, 4);                // 0 fill bits, 1 line bit
  // style change: line style 1, move to (x, y)
  s.ub(0, 1).ub(0, 1).ub(1, 1).ub(0, 1).ub(0, 1).ub(1, 1);
  s.ub(16, 5).sb(x, 16).sb(y, 16);
  s.ub(1, 1);
  s.ub(1, 1).ub(1, 1).ub(14, 4).ub(0, 1).ub(0, 1).sb(dx, 16);  // straight, horizontal
  s.ub(0, 6);                                                  // end
  return tag(32, s.bytes());
}

}  // namespace

TEST(SwfPlayer, SquareCoversItsPixels) {
  // 20 x 20 px movie, red square from 5 to 15 px on white.
  auto m = parse(
      movie(background(255, 255, 255) + squareShape(1, 100, 100, 200, 255, 0, 0) + place(1, 1) + showFrame() + end(),
            400, 400));
  swf::Player player(m);
  const QImage img = paint(player, 20, 20);
  const struct {
    int x, y;
    bool red;
  } probes[] = {{5, 5, true},   {14, 14, true},  {10, 10, true}, {4, 10, false}, {15, 10, false},
                {10, 4, false}, {10, 15, false}, {0, 0, false},  {19, 19, false}};
  for (const auto& pr : probes) {
    SCOPED_TRACE(testing::Message() << pr.x << "," << pr.y);
    if (pr.red)
      EXPECT_TRUE(near(img.pixel(pr.x, pr.y), 255, 0, 0));
    else
      EXPECT_TRUE(near(img.pixel(pr.x, pr.y), 255, 255, 255));
  }
}

TEST(SwfPlayer, LinearGradientEnds) {
  // One shape covering the movie, black at the left edge to white at the right.
  Bits s;
  s.u16(1).rect(16, 0, 2000, 0, 200);
  s.u8(1).u8(0x10);
  // gradient square (32768 wide) scaled to 2000 twips, centred at x = 1000
  s.ub(1, 1)
      .ub(18, 5)
      .sb(static_cast<int32_t>(2000.0 / 32768 * 65536), 18)
      .sb(static_cast<int32_t>(2000.0 / 32768 * 65536), 18);
  s.ub(0, 1).ub(16, 5).sb(1000, 16).sb(100, 16);
  s.align().ub(0, 2).ub(0, 2).ub(2, 4).u8(0).rgba(0, 0, 0, 255).u8(255).rgba(255, 255, 255, 255);
  s.u8(0).ub(1, 4).ub(0, 4);
  s.ub(0, 1).ub(0x05, 5).ub(2, 5).sb(0, 2).sb(0, 2).ub(1, 1);
  s.ub(1, 1).ub(1, 1).ub(11, 4).ub(0, 1).ub(0, 1).sb(2000, 13);
  s.ub(1, 1).ub(1, 1).ub(11, 4).ub(0, 1).ub(1, 1).sb(200, 13);
  s.ub(1, 1).ub(1, 1).ub(11, 4).ub(0, 1).ub(0, 1).sb(-2000, 13);
  s.ub(1, 1).ub(1, 1).ub(11, 4).ub(0, 1).ub(1, 1).sb(-200, 13);
  s.ub(0, 6);
  auto m = parse(movie(tag(32, s.bytes()) + place(1, 1) + showFrame() + end(), 2000, 200));
  swf::Player player(m);
  const QImage img = paint(player, 100, 10);
  EXPECT_LT(qRed(img.pixel(0, 5)), 10);
  EXPECT_GT(qRed(img.pixel(99, 5)), 245);
  EXPECT_NEAR(qRed(img.pixel(50, 5)), 128, 8);
  EXPECT_LT(qRed(img.pixel(25, 5)), qRed(img.pixel(75, 5)));
}

TEST(SwfPlayer, SharedEdgeFillsBothSidesWithoutSeam) {
  // Left half red on fill1, right half blue; the middle edge is drawn once, with blue as
  // its fill0 and red as its fill1.
  Bits s;
  s.u16(1).rect(16, 0, 200, 0, 200);
  s.u8(2).u8(0x00).rgba(255, 0, 0, 255).u8(0x00).rgba(0, 0, 255, 255).u8(0);
  s.ub(2, 4).ub(0, 4);
  auto h = [&](int dx) { s.ub(1, 1).ub(1, 1).ub(8, 4).ub(0, 1).ub(0, 1).sb(dx, 10); };
  auto v = [&](int dy) { s.ub(1, 1).ub(1, 1).ub(8, 4).ub(0, 1).ub(1, 1).sb(dy, 10); };
  s.ub(0, 1).ub(0x07, 5).ub(10, 5).sb(0, 10).sb(0, 10).ub(0, 2).ub(1, 2);  // move (0,0), fill0 0, fill1 red
  h(100);
  s.ub(0, 1).ub(0x02, 5).ub(2, 2);  // fill0 = blue
  v(200);
  s.ub(0, 1).ub(0x02, 5).ub(0, 2);  // fill0 = none
  h(-100);
  v(-200);
  s.ub(0, 1).ub(0x07, 5).ub(10, 5).sb(100, 10).sb(0, 10).ub(0, 2).ub(2, 2);  // move (100,0), fill1 blue
  h(100);
  v(200);
  h(-100);
  s.ub(0, 6);
  auto m = parse(movie(background(255, 255, 255) + tag(32, s.bytes()) + place(1, 1) + showFrame() + end(), 200, 200));
  swf::Player player(m);
  const QImage img = paint(player, 10, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      if (x < 5)
        EXPECT_TRUE(near(img.pixel(x, y), 255, 0, 0));
      else
        EXPECT_TRUE(near(img.pixel(x, y), 0, 0, 255));
    }
  }
}

TEST(SwfPlayer, SpriteLoopsOnItsOwn) {
  // A 3-frame sprite steps a 1 px red square right by 5 px a frame; the main timeline has
  // 2 frames, so the sprite keeps going across the main loop instead of restarting.
  const QByteArray inner =
      place(1, 1, 0, 0) + showFrame() + moveTo(1, 100, 0) + showFrame() + moveTo(1, 200, 0) + showFrame() + end();
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 0, 0, 20, 255, 0, 0) + sprite(2, 3, inner) +
                           place(1, 2) + showFrame() + showFrame() + end(),
                       400, 20, 12 << 8, 2));
  swf::Player player(m);
  EXPECT_TRUE(player.animates());
  const int expected[] = {0, 5, 10, 0, 5, 10, 0};
  for (int frame = 0; frame < 7; ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(player.currentFrame(), frame % 2);
    EXPECT_EQ(firstRed(paint(player, 20, 1), 0), expected[frame]);
    player.advance();
  }
}

TEST(SwfPlayer, SeekMatchesAdvancing) {
  const QByteArray inner = place(1, 1, 0, 0) + showFrame() + moveTo(1, 60, 0) + showFrame() + moveTo(1, 120, 0) +
                           showFrame() + moveTo(1, 180, 0) + showFrame() + end();
  auto m = parse(movie(squareShape(1, 0, 0, 20, 255, 0, 0) + sprite(2, 4, inner) + place(1, 2) + showFrame() +
                           moveTo(1, 0, 0) + showFrame() + place(2, 1, 380, 0) + showFrame() + end(),
                       400, 20, 12 << 8, 3));
  swf::Player stepped(m);
  for (int n : {0, 1, 2, 3, 5, 11, 12, 13, 100, 1000003}) {
    SCOPED_TRACE(n);
    swf::Player sought(m);
    sought.seek(n);
    swf::Player ref(m);
    for (int i = 0; i < (n > 1000 ? n % 12 + 12 : n); ++i) ref.advance();
    EXPECT_EQ(paint(sought, 20, 1), paint(ref, 20, 1));
    EXPECT_EQ(sought.currentFrame(), n % 3);
  }
}

TEST(SwfPlayer, RemoveAndLoopRebuildTheList) {
  // Frame 0 shows the square at the left, frame 1 removes it and shows one at the right.
  auto m = parse(movie(background(255, 255, 255) + squareShape(1, 0, 0, 20, 255, 0, 0) + place(1, 1) + showFrame() +
                           removeDepth(1) + place(2, 1, 380, 0) + showFrame() + end(),
                       400, 20, 12 << 8, 2));
  swf::Player player(m);
  EXPECT_EQ(firstRed(paint(player, 20, 1), 0), 0);
  player.advance();
  EXPECT_EQ(firstRed(paint(player, 20, 1), 0), 19);
  player.advance();
  const QImage back = paint(player, 20, 1);
  EXPECT_EQ(firstRed(back, 0), 0);
  EXPECT_TRUE(near(back.pixel(19, 0), 255, 255, 255));
}

TEST(SwfPlayer, AnimatesOnlyWhenSomethingChanges) {
  const QByteArray shape = squareShape(1, 0, 0, 20, 255, 0, 0);
  const struct {
    const char* name;
    QByteArray tags;
    bool animates;
  } cases[] = {
      {"one frame", shape + place(1, 1) + showFrame() + end(), false},
      {"frames without changes", shape + place(1, 1) + showFrame() + showFrame() + showFrame() + end(), false},
      {"a move", shape + place(1, 1) + showFrame() + moveTo(1, 10, 0) + showFrame() + end(), true},
      {"a still sprite",
       shape + sprite(2, 2, place(1, 1) + showFrame() + showFrame() + end()) + place(1, 2) + showFrame() + end(),
       false},
      {"a moving sprite",
       shape + sprite(2, 2, place(1, 1) + showFrame() + moveTo(1, 5, 5) + showFrame() + end()) + place(1, 2) +
           showFrame() + end(),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    swf::Player player(parse(movie(c.tags)));
    EXPECT_EQ(player.animates(), c.animates);
  }
}

TEST(SwfPlayer, ShowAllFitsAndCentres) {
  // A 20 x 10 px green movie shown in 40 x 40: scaled by 2, centred with 10 px above and
  // below; the background colour fills those bands too.
  auto m = parse(movie(background(0, 255, 0) + squareShape(1, 0, 0, 200, 255, 0, 0) + place(1, 1) + showFrame() + end(),
                       400, 200));
  swf::Player player(m);
  const QImage img = paint(player, 40, 40);
  EXPECT_TRUE(near(img.pixel(0, 0), 0, 255, 0));
  EXPECT_TRUE(near(img.pixel(39, 39), 0, 255, 0));
  EXPECT_TRUE(near(img.pixel(1, 11), 255, 0, 0));  // the square: 10 px -> 20 px, from y = 10
  EXPECT_TRUE(near(img.pixel(19, 29), 255, 0, 0));
  EXPECT_TRUE(near(img.pixel(21, 20), 0, 255, 0));
  EXPECT_TRUE(near(img.pixel(10, 9), 0, 255, 0));
  EXPECT_TRUE(near(img.pixel(10, 30), 0, 255, 0));
}

TEST(SwfPlayer, ColourTransformAndRate) {
  Bits p;  // place with alpha multiplied by 0.5
  p.u8(0x0E).u16(1).u16(1).ub(0, 1).ub(0, 1).ub(0, 5);
  p.align().ub(0, 1).ub(1, 1).ub(10, 4).sb(256, 10).sb(256, 10).sb(256, 10).sb(128, 10);
  auto m = parse(
      movie(background(255, 255, 255) + squareShape(1, 0, 0, 400, 255, 0, 0) + tag(26, p.bytes()) + showFrame() + end(),
            400, 400, 0));
  swf::Player player(m);
  EXPECT_DOUBLE_EQ(player.frameRate(), 12.0);
  const QImage img = paint(player, 4, 4);
  EXPECT_TRUE(near(img.pixel(2, 2), 255, 127, 127, 4));
}

TEST(SwfPlayer, SelfPlacingSpriteStaysBounded) {
  // Sprite 2 places itself twice: the nesting must stop rather than recurse for ever.
  const QByteArray inner =
      place(1, 1) + place(2, 2, 20, 0) + place(3, 2, 0, 20) + showFrame() + moveTo(1, 1, 1) + showFrame() + end();
  auto m = parse(movie(squareShape(1, 0, 0, 200, 255, 0, 0) + sprite(2, 2, inner) + place(1, 2) + showFrame() + end()));
  swf::Player player(m);
  player.seek(3);
  const QImage img = paint(player, 50, 50);
  EXPECT_TRUE(near(img.pixel(2, 2), 255, 0, 0));
}

TEST(SwfPlayer, NullMovieIsHarmless) {
  swf::Player player(nullptr);
  player.advance();
  player.seek(10);
  EXPECT_FALSE(player.animates());
  EXPECT_GT(player.frameRate(), 0);
  paint(player, 10, 10);
}

TEST(SwfMovieCache, LoadsOnceAndReloadsWhenChanged) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("kc_sol.swf");
  auto write = [&](const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  swf::clearMovieCache();
  EXPECT_EQ(swf::loadMovieFile(path), nullptr);
  write(movie(background(1, 2, 3) + showFrame() + end()));
  auto first = swf::loadMovieFile(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(swf::loadMovieFile(path), first);
  EXPECT_EQ(swf::loadMovieFile(dir.path() + "/./kc_sol.swf"), first);
  // Held by nobody, a movie is let go (a closed screen's movies give their memory back) and read again when asked.
  const std::weak_ptr<const swf::Movie> released = first;
  first.reset();
  EXPECT_TRUE(released.expired());
  first = swf::loadMovieFile(path);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->background, (swf::Rgba{1, 2, 3, 255}));
  EXPECT_EQ(swf::loadMovieFile(path), first);
  write(movie(background(4, 5, 6) + showFrame() + showFrame() + end()));  // a different size
  auto second = swf::loadMovieFile(path);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->background, (swf::Rgba{4, 5, 6, 255}));
  write("not a movie at all");
  EXPECT_EQ(swf::loadMovieFile(path), nullptr);
}

namespace {

// PlaceObject2 that puts character `id` in place of what `depth` holds, keeping its matrix.
QByteArray replaceWith(uint16_t depth, uint16_t id) { return tag(26, Bits().u8(0x03).u16(depth).u16(id).bytes()); }

// PlaceObject2 that only changes the colour transform at `depth`: red added to the colour.
QByteArray tint(uint16_t depth, int16_t redAdd) {
  Bits p;
  p.u8(0x09).u16(depth);
  p.ub(1, 1).ub(0, 1).ub(10, 4).sb(redAdd, 10).sb(0, 10).sb(0, 10).sb(0, 10);
  return tag(26, p.bytes());
}

}  // namespace

TEST(SwfChanges, RegionCoversWhatChangedAndNothingElse) {
  // A 40 x 40 px movie painted at 40 x 40: 20 twips a pixel. Squares are 5 px wide.
  const QByteArray squares = squareShape(1, 0, 0, 100, 255, 0, 0) + squareShape(2, 400, 0, 100, 0, 0, 255);
  const QByteArray still = place(9, 1, 700, 700);  // at 35..40 px, never changes
  const QByteArray walker = sprite(3, 2, place(1, 1) + showFrame() + moveTo(1, 0, 200) + showFrame() + end());
  // Two squares, the lower one moving down: an opaque background under them grows between them.
  const QByteArray grower =
      sprite(4, 2, place(1, 1) + place(2, 1, 0, 100) + showFrame() + moveTo(2, 0, 300) + showFrame() + end());
  const struct {
    const char* name;
    QByteArray first, second;
    std::vector<QPoint> changed, unchanged;
  } cases[] = {
      {"moved", place(1, 1), moveTo(1, 400, 400), {{2, 2}, {22, 22}}, {{12, 12}, {37, 37}}},
      {"removed", place(1, 1) + place(2, 1, 400, 400), removeDepth(2), {{22, 22}}, {{2, 2}, {37, 37}}},
      {"replaced", place(1, 1), replaceWith(1, 2), {{2, 2}, {22, 2}}, {{12, 2}, {37, 37}}},
      {"recoloured", place(1, 1) + place(2, 1, 400, 400), tint(1, 100), {{2, 2}}, {{22, 22}, {37, 37}}},
      {"nested sprite's child moved",
       walker + place(1, 3, 400, 0),
       QByteArray(),
       {{22, 2}, {22, 12}},
       {{2, 2}, {37, 37}}},
      {"nothing", place(1, 1) + place(2, 1, 400, 400), QByteArray(), {}, {{2, 2}, {22, 22}, {37, 37}}},
      {"an opaque background under a sprite's moving child",
       grower + placeObject3(1, 4, Bits().ub(0, 2).ub(20, 5).sb(400, 20).sb(0, 20).bytes(), qRgb(0, 255, 0)),
       QByteArray(),
       {{22, 12}},
       {{2, 2}, {37, 37}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto m =
        parse(movie(squares + still + c.first + showFrame() + c.second + showFrame() + end(), 800, 800, 12 << 8, 2));
    swf::Player player(m);
    const QRectF target(0, 0, 40, 40);
    EXPECT_EQ(player.takeChanged(target), QRegion(0, 0, 40, 40)) << "a new player repaints everything";
    EXPECT_TRUE(player.takeChanged(target).isEmpty());
    QImage kept = paint(player, 40, 40, QImage::Format_RGB32);
    player.advance();
    const QRegion region = player.takeChanged(target);
    for (QPoint pt : c.changed) EXPECT_TRUE(region.contains(pt)) << pt.x() << "," << pt.y();
    for (QPoint pt : c.unchanged) EXPECT_FALSE(region.contains(pt)) << pt.x() << "," << pt.y();
    if (c.changed.empty()) {
      EXPECT_TRUE(region.isEmpty());
    }
    // Repainted only there, the picture is the new frame, also where what changed lay at the bottom of the list
    // and had kept still until then.
    {
      QPainter p(&kept);
      p.setClipRegion(swf::Player::repaintArea(region, target));
      player.paint(p, target);
    }
    swf::Player fresh(m);
    fresh.seek(1);
    EXPECT_EQ(kept, paint(fresh, 40, 40, QImage::Format_RGB32));
    // Twice the size: the same areas at twice the scale.
    player.seek(0);
    EXPECT_EQ(player.takeChanged(QRectF(0, 0, 80, 80)), QRegion(0, 0, 80, 80));
    player.advance();
    const QRegion big = player.takeChanged(QRectF(0, 0, 80, 80));
    for (QPoint pt : c.changed) EXPECT_TRUE(big.contains(pt * 2)) << pt.x() << "," << pt.y();
    for (QPoint pt : c.unchanged) EXPECT_FALSE(big.contains(pt * 2)) << pt.x() << "," << pt.y();
  }
}

TEST(SwfChanges, HairlineCountsWithItsWholeLength) {
  // A hairline has no width of its own: along it its bounds have no height, and it is still all there, changed
  // and repainted from end to end.
  auto m = parse(movie(background(255, 255, 255) + hairlineShape(1, 20, 0, 760) + place(1, 1, 0, 100) + showFrame() +
                           moveTo(1, 0, 400) + showFrame() + end(),
                       800, 800, 12 << 8, 2));
  swf::Player player(m);
  const QRectF target(0, 0, 40, 40);
  QImage kept = paint(player, 40, 40, QImage::Format_RGB32);
  player.takeChanged(target);
  player.advance();
  const QRegion region = player.takeChanged(target);
  for (QPoint pt : {QPoint(2, 5), QPoint(35, 5), QPoint(2, 20), QPoint(35, 20)})
    EXPECT_TRUE(region.contains(pt)) << pt.x() << "," << pt.y();
  EXPECT_FALSE(region.contains(QPoint(20, 12)));
  {
    QPainter p(&kept);
    p.setClipRegion(swf::Player::repaintArea(region, target));
    player.paint(p, target);
  }
  EXPECT_EQ(kept, paint(player, 40, 40, QImage::Format_RGB32));
}

TEST(SwfChanges, PaintSkipsWhatLiesOutsideTheClip) {
  // Painting only the left half leaves the right half as it was.
  auto m = parse(movie(
      background(255, 255, 255) + squareShape(1, 0, 0, 800, 255, 0, 0) + place(1, 1) + showFrame() + end(), 800, 800));
  swf::Player player(m);
  QImage img(40, 40, QImage::Format_ARGB32);
  img.fill(Qt::black);
  {
    QPainter p(&img);
    p.setClipRect(0, 0, 20, 40);
    player.paint(p, QRectF(0, 0, 40, 40));
  }
  EXPECT_TRUE(near(img.pixel(5, 5), 255, 0, 0));
  EXPECT_EQ(img.pixel(30, 5), QColor(Qt::black).rgba());
}

TEST(SwfDisplay, PlacingRulesAsFlashApplies) {
  // A 20 x 10 px movie: red and blue 10 px squares (shapes 1, 2), sprites and buttons showing them at their origin,
  // and a sprite that shows red on its first frame and blue on its second.
  const QByteArray characters =
      squareShape(1, 0, 0, 200, 255, 0, 0) + squareShape(2, 0, 0, 200, 0, 0, 255) +
      sprite(3, 1, place(1, 2) + showFrame() + end()) + sprite(4, 1, place(1, 1) + showFrame() + end()) +
      button2(5, 1, 1, 1, 1, {}) + button2(6, 2, 2, 2, 2, {}) +
      sprite(7, 2, place(1, 1) + showFrame() + removeDepth(1) + place(1, 2) + showFrame() + end());
  // PlaceObject2 with Move and a character: the character `id` at `depth`, moved to (tx, 0).
  auto replace = [](uint16_t depth, uint16_t id, int32_t tx = 0) {
    return tag(26, Bits().u8(0x07).u16(depth).u16(id).ub(0, 2).ub(20, 5).sb(tx, 20).sb(0, 20).bytes());
  };
  const uint32_t red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF;
  const struct {
    const char* name;
    QByteArray first, second;                 // the tags of frames 0 and 1; frame 1 is shown when it has any
    std::vector<std::pair<int, QRgb>> shows;  // at (x, 5)
    int version = 6;
  } cases[] = {
      {"a place without move leaves a taken depth", place(1, 1) + place(1, 2), {}, {{5, red}}},
      {"move with a character of the same kind replaces", place(1, 1) + replaceWith(1, 2), {}, {{5, blue}}},
      {"removing an empty depth is harmless", removeDepth(7) + place(1, 1), {}, {{5, red}}},
      {"the first background colour counts", background(0, 255, 0), {}, {{5, 0x00FF00}}},
      // A shape gives way to any character, the new one taking the old one's matrix unless given one.
      {"a shape replaced by a shape", place(1, 1), replace(1, 2, 200), {{5, white}, {15, blue}}},
      {"a shape replaced by a sprite", place(1, 1), replace(1, 3, 200), {{5, white}, {15, blue}}},
      {"a shape replaced, keeping its matrix", place(1, 1, 200, 0), replaceWith(1, 3), {{5, white}, {15, blue}}},
      // A sprite or a button is not replaced by another of its kind: Flash Player keeps the instance (its
      // timeline, its state) and takes only the new matrix, colour transform and ratio.
      {"a sprite over a sprite keeps the old one, moved", place(1, 4), replace(1, 3, 200), {{5, white}, {15, red}}},
      {"a button over a button keeps the old one, moved", place(1, 5), replace(1, 6, 200), {{5, white}, {15, red}}},
      // Across kinds the place does what the format says: the new character replaces the old.
      {"a sprite replaced by a shape", place(1, 4), replace(1, 2, 200), {{5, white}, {15, blue}}},
      {"a button replaced by a sprite", place(1, 5), replace(1, 3, 200), {{5, white}, {15, blue}}},
      // Without Move a taken depth is left as it is from SWF 6 on; files of SWF 5 and older, whose PlaceObject
      // has no Move flag, replace what is there by the new character, which takes only the attributes given.
      {"a place without move over a shape, SWF 6", place(1, 1), place(1, 2, 200), {{5, red}, {15, white}}},
      {"a place without move over a shape, SWF 5", place(1, 1), place(1, 2, 200), {{5, white}, {15, blue}}, 5},
      {"a place without move over a sprite, SWF 5", place(1, 4), place(1, 3, 200), {{5, white}, {15, blue}}, 5},
      // The character already there placed again: the object stays, a sprite on the frame it has reached
      // (blue); in SWF 5 it takes the new attributes.
      {"a sprite placed twice at one depth, SWF 6", place(1, 7), place(1, 7, 200), {{5, blue}, {15, white}}},
      {"a sprite placed twice at one depth, SWF 5", place(1, 7), place(1, 7, 200), {{5, white}, {15, blue}}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray bytes =
        movie(characters + c.first + background(255, 255, 255) + showFrame() + c.second + showFrame() + end(), 400, 200,
              12 << 8, 2);
    bytes[3] = static_cast<char>(c.version);
    swf::Player player(parse(bytes));
    if (!c.second.isEmpty()) player.advance();
    const QImage img = paint(player, 20, 10);
    for (const auto& [x, want] : c.shows)
      EXPECT_EQ(img.pixel(x, 5) & 0xFFFFFF, want) << x << " " << hex(img.pixel(x, 5));
  }
}
