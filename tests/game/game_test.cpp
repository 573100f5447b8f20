// Rules of the game screen that scripts reach only with difficulty: the random integers and the ends of the score.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <deque>

#include "game/frmOyun.h"
#include "support/test_program.h"

namespace {

// Each test gets a fresh program with the game screen shown.
struct Game : testing::Test, testing_support::TestProgram {
  Game() { show("frmOyun"); }
  game::FrmOyun& oyun() { return program->form<game::FrmOyun>("frmOyun"); }
};

TEST_F(Game, RandomIntegersRejectDrawsOutsideOneToN) {
  struct Case {
    int16_t n;
    std::vector<double> draws;
    int16_t result;
    // How many draws the call may take: it must stop at the first one accepted.
    int used;
  };
  // A draw times m is cut down to a whole number and accepted from 1 to n. For n = 10, 0.05 gives
  // 0.5, so 0, and the next draw gives 9.5, so 9. In the fourth row 99.99 becomes 99, where
  // rounding would give 100.
  const Case cases[] = {
      {10, {0.05, 0.95}, 9, 2},          // m = 10: 0 is rejected
      {25, {0.005, 0.26, 0.25}, 25, 3},  // m = 100: 0 and 26 are rejected
      {9800, {0.99, 0.98005}, 9800, 2},  // m = 10000: 9900 is rejected
      {100, {0.9999}, 99, 1},            // m = 100 up to n = 100
      {101, {0.0101}, 101, 1},           // m = 10000 from n = 101
  };
  for (const Case& c : cases) {
    random.queued.assign(c.draws.begin(), c.draws.end());
    random.draws = 0;
    EXPECT_EQ(oyun().rastgeleSayi(c.n), c.result) << c.n;
    EXPECT_EQ(random.draws, c.used) << c.n;
  }
}

TEST_F(Game, ScoreStopsAtTheEndsOfItsRange) {
  struct Case {
    int16_t start;
    const char* piece;
    int16_t end;
    const char* label;
  };
  // The first two rows start 2 from an end of the 16-bit range, so a larger step must stop there
  // instead of wrapping round to the other sign. The third starts at the end itself.
  const Case cases[] = {{32765, "imgPlastik", 32767, "32767"},
                        {-32766, "imgAtik", -32768, "-32768"},
                        {32767, "imgYavas", 32767, "32767"}};
  for (const Case& c : cases) {
    screens.mdlMain.Skor = c.start;
    ui::Control& slot = oyun().control("imgCop", 0);
    // A piece's kind is told by its picture, so the slot borrows one from the control that holds
    // it.
    slot.setPicture(oyun().control(c.piece).picture());
    slot.setVisible(true);
    oyun().puanla(0);
    EXPECT_EQ(screens.mdlMain.Skor, c.end) << c.piece;
    EXPECT_EQ(oyun().get<ui::Label>("Label1").Caption(), c.label);
    EXPECT_FALSE(slot.Visible());
    // A scored piece is hidden and put back at -375, the height from which `copBirak` releases
    // pieces.
    EXPECT_EQ(slot.Top(), -375.0f);
  }
}

TEST_F(Game, APieceOfNoKnownKindChangesNothingButTheLabel) {
  screens.mdlMain.Skor = 7;
  ui::Control& slot = oyun().control("imgCop", 0);
  // A picture that stands for no piece to be scored.
  slot.setPicture(oyun().control("imgKalpC").picture());
  slot.setVisible(true);
  oyun().puanla(0);
  EXPECT_EQ(screens.mdlMain.Skor, 7);
  EXPECT_EQ(oyun().get<ui::Label>("Label1").Caption(), "7");
}

TEST_F(Game, ReleaseTableGivesEachKindItsPictureAndSpeed) {
  const struct {
    double k;
    const char* holder;
    int16_t speed;
  } rows[] = {{0.015, "imgMetal", 5},  {0.105, "imgMetal", 5},  {0.115, "imgCam", 10},     {0.155, "imgCam", 10},
              {0.165, "imgKagit", 15}, {0.185, "imgKagit", 15}, {0.195, "imgPlastik", 20}, {0.215, "imgPlastik", 20},
              {0.225, "imgAtik", 25},  {0.235, "imgAtik", 25},  {0.245, "imgYavas", 30},   {0.255, "imgCan", 27}};
  for (const auto& row : rows) {
    // The second draw sets the place across the field: 0.5 must give the Left of 5000 checked
    // below.
    random.queued = {row.k, 0.5};
    oyun().copBirak(3);
    const ui::Control& slot = oyun().control("imgCop", 3);
    // Compares pointers: the slot must share the holder's picture object, not have an equal copy.
    EXPECT_EQ(slot.picture().get(), oyun().control(row.holder).picture().get()) << row.k;
    EXPECT_EQ(oyun().copHizi[3], row.speed) << row.k;
    EXPECT_EQ(slot.Left(), 5000.0f);
    EXPECT_EQ(slot.Top(), -375.0f);
    EXPECT_TRUE(slot.Visible());
  }
}

}  // namespace

TARVELO_GUI_MAIN(QGuiApplication, testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS())
