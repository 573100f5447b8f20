// What a window draws again: the changed rectangles gathered between two pictures, and the rectangles a picture is
// drawn in, each its own clip.
#include "ui/damage.h"

#include <gtest/gtest.h>

#include <QRegion>
#include <vector>

namespace {

QRegion unionOf(const std::vector<QRect>& rects) {
  QRegion all;
  for (const QRect& r : rects) all += r;
  return all;
}

bool overlap(const std::vector<QRect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) return true;
  return false;
}

// Rectangles joined as they are gathered still cover exactly what was changed: no more, no less.
TEST(Damage, JoiningChangedRectanglesKeepsExactlyTheirUnion) {
  const struct {
    const char* name;
    std::vector<QRect> added;
  } cases[] = {
      {"a piece falling four ticks", {{100, 10, 30, 25}, {100, 12, 30, 25}, {100, 15, 30, 25}, {100, 17, 30, 25}}},
      {"same columns, touching", {{0, 0, 10, 10}, {0, 10, 10, 10}}},
      {"same columns, a row apart", {{0, 0, 10, 10}, {0, 11, 10, 10}}},
      {"same rows, overlapping", {{0, 0, 10, 10}, {5, 0, 10, 10}}},
      {"same rows, a column apart", {{0, 0, 10, 10}, {11, 0, 10, 10}}},
      {"overlapping corners", {{0, 0, 10, 10}, {5, 5, 10, 10}}},
      {"one inside another", {{0, 0, 20, 20}, {5, 5, 3, 3}, {0, 0, 20, 20}}},
      {"a wider one over a narrow one", {{0, 0, 10, 10}, {0, 5, 20, 10}}},
      {"pieces apart", {{0, 0, 10, 10}, {300, 200, 10, 10}, {0, 2, 10, 10}, {300, 203, 10, 10}}},
  };
  for (const auto& c : cases) {
    ui::Damage damage;
    for (const QRect& r : c.added) damage.add(r);
    EXPECT_EQ(damage.take(), unionOf(c.added)) << c.name;
    EXPECT_TRUE(damage.empty()) << c.name;
  }
}

// A region cuts rectangles that share rows into bands; joined again, each piece that was cut comes back whole and
// the rectangles still cover the region exactly, without overlapping.
TEST(Damage, ARegionsBandsAreJoinedBackIntoItsPieces) {
  const struct {
    const char* name;
    QRegion region;
    size_t rectangles;
  } cases[] = {
      {"nothing", QRegion(), 0},
      {"one piece", QRect(10, 10, 30, 25), 1},
      {"two pieces sharing rows", QRegion(10, 10, 30, 25) + QRect(100, 20, 30, 25), 2},
      {"three in a staircase", QRegion(0, 0, 10, 30) + QRect(20, 10, 10, 30) + QRect(40, 20, 10, 30), 3},
      {"a piece beside two above each other", QRegion(0, 0, 10, 50) + QRect(20, 0, 10, 20) + QRect(20, 30, 10, 20), 3},
      {"overlapping pieces", QRegion(0, 0, 20, 20) + QRect(10, 10, 20, 20), 3},
  };
  for (const auto& c : cases) {
    const std::vector<QRect> joined = ui::joinedColumns(c.region);
    EXPECT_EQ(joined.size(), c.rectangles) << c.name;
    EXPECT_EQ(unionOf(joined), c.region) << c.name;
    EXPECT_FALSE(overlap(joined)) << c.name;
  }
}

TEST(Damage, TakingAHoleOutOfRectanglesLeavesWhatIsAroundIt) {
  const std::vector<QRect> rects{{0, 0, 100, 50}, {200, 0, 50, 50}};
  const QRect holes[] = {
      {10, 10, 20, 20},    // inside the first
      {-10, -10, 30, 30},  // over its corner
      {90, 40, 150, 30},   // across both
      {0, 0, 100, 50},     // the whole first
      {400, 400, 5, 5},    // beside both
      {},                  // nothing
  };
  for (const QRect& hole : holes) {
    std::vector<QRect> rest = rects;
    ui::subtractRect(rest, hole);
    EXPECT_EQ(unionOf(rest), unionOf(rects).subtracted(hole)) << hole.x() << "," << hole.y();
    EXPECT_FALSE(overlap(rest));
    for (const QRect& r : rest) EXPECT_FALSE(r.isEmpty());
  }
}

}  // namespace
