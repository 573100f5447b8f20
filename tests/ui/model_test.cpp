// The screen and control model: picture identity, control arrays, reloads, hit-testing, layers and painting.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include "game/frmOyun.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/keys.h"
#include "ui/view.h"

namespace {

// Every test gets a program of its own. Left null, views gives the program no view factory, which
// is enough for tests that only ask the model; Painting passes one because its tests need
// game.view().
struct Fixture : testing::Test, testing_support::TestProgram {
  explicit Fixture(ui::ViewFactory* views = nullptr) : TestProgram(views) {}
};

using Model = Fixture;

TEST_F(Model, HandlesAreEqualExactlyForTheSameObject) {
  ui::Screen& menu = show("frmMain");
  const auto& list = menu.get<ui::ImageList>("imlNormal");
  ui::Control& b1 = menu.control("imgButton", 1);
  // Same picture data, two objects: two handles.
  EXPECT_NE(b1.picture()->Handle(), list.ListImages(1)->Handle());
  // The control now holds the list's own picture object, so the handles that differed a moment ago
  // must agree.
  b1.setPicture(list.ListImages(1));
  EXPECT_EQ(b1.picture()->Handle(), list.ListImages(1)->Handle());
  EXPECT_EQ(b1.picture().get(), list.ListImages(1).get());  // shared, not copied
  // A reload makes new objects.
  const uint32_t before = list.ListImages(2)->Handle();
  // After the unload, list and b1 belong to the controls of the old load, so the image list is
  // looked up afresh below and only the old handle's number is compared.
  program->event([&] {
    menu.Unload();
    menu.Show();
  });
  EXPECT_NE(menu.get<ui::ImageList>("imlNormal").ListImages(2)->Handle(), before);
}

TEST_F(Model, ArrayElementsLoadAsHiddenCopiesAndFaultsAreRunTimeErrors) {
  ui::Screen& game = show("frmOyun");
  ui::Control& zero = game.control("imgCop", 0);
  // The new element takes its size from the array, but stays hidden until the caller shows it.
  ui::Control& six = game.loadElement("imgCop", 6);
  EXPECT_FALSE(six.Visible());
  EXPECT_EQ(six.Width(), zero.Width());
  EXPECT_EQ(six.Height(), zero.Height());
  EXPECT_EQ(six.kind(), ui::Kind::PictureBox);
  EXPECT_THROW(game.loadElement("imgCop", 6), ui::RuntimeError);  // twice
  EXPECT_THROW(game.control("imgCop", 7), ui::RuntimeError);      // missing
  EXPECT_THROW(game.loadElement("Label1", 1), ui::RuntimeError);  // not an array
  // This array has elements 1 and 5 but no 0: an index of 0 is not valid for every array.
  EXPECT_THROW(game.control("imgKalp", 0), ui::RuntimeError);
}

TEST_F(Model, TypedLookupGivesTheControlOnlyWhenItIsOfThatKind) {
  ui::Screen& game = show("frmOyun");
  EXPECT_EQ(&game.get<ui::Label>("Label1"), &game.control("Label1"));
  EXPECT_EQ(&game.get<ui::Timer>("tmrSec"), &game.control("tmrSec"));
  // Asking for the base type accepts a control of whatever kind, so only the name and index can
  // fail.
  EXPECT_EQ(&game.get<ui::Control>("imgKalp", 5), &game.control("imgKalp", 5));
  // Each lookup is wrapped in a function so that it throws inside its own EXPECT_THROW; called
  // directly here, the first would end the test.
  const std::function<void()> faults[] = {
      [&] { game.get<ui::Timer>("Label1"); },               // another kind
      [&] { game.get<ui::Label>("imgKalp", 1); },           // an image is no label
      [&] { game.get<ui::AnimationPlayer>("imgCop", 0); },  // nor a picture box a player
      [&] { game.get<ui::Label>("Label9"); },               // no such control
      [&] { game.get<ui::Control>("imgKalp", 6); },         // no such element
      [&] { game.get<ui::Label>("Label1", 1); },            // not an array
  };
  for (const auto& fault : faults) EXPECT_THROW(fault(), ui::RuntimeError);
}

TEST_F(Model, ReloadResetsControlsButNotTheScreensVariables) {
  auto& game = static_cast<game::FrmOyun&>(show("frmOyun"));
  game.KeyDown(ui::key::Left, 0);
  game.get<ui::Label>("Label1").setCaption("99");
  game.loadElement("imgCop", 6);
  program->event([&] { game.Unload(); });
  EXPECT_FALSE(game.loaded());
  // find answers a missing control with null where control throws, so it can be used to ask
  // whether one exists.
  EXPECT_EQ(game.find("Label1", std::nullopt), nullptr);
  program->event([&] { program->screen("frmOyun").Show(); });
  EXPECT_EQ(game.get<ui::Label>("Label1").Caption(), "0");
  EXPECT_EQ(game.control("swfCocuk").Left(), 4200.0f);
  EXPECT_EQ(game.find("imgCop", 6), nullptr);
  // yon belongs to the screen object, which outlives its controls, so the value is expected to
  // last through the reload.
  EXPECT_EQ(game.yon, 1);
}

TEST_F(Model, MouseGoesToTheFrontMostVisibleControl) {
  ui::Screen& game = show("frmOyun");
  // Over the child, over a heart, over the hidden frame (its shown-looking children included), over bare surface.
  EXPECT_EQ(game.controlAt(4300, 5100), &game.control("swfCocuk"));
  EXPECT_EQ(game.controlAt(100, 6700), &game.control("imgKalp", 1));
  // A child whose own Visible is true is still not hit while the frame holding it is hidden.
  EXPECT_EQ(game.controlAt(7600, 1100), nullptr);
  EXPECT_EQ(game.controlAt(5000, 3000), nullptr);
  // A windowed slot lies above the windowless heart under it, and in front of the child after ZOrder.
  ui::Control& slot = game.control("imgCop", 2);
  // Positions are in twips, 15 to a pixel. The slot's corner goes 50 twips left of and above the
  // tested point, so its box covers that point.
  slot.move(50, 6650);
  slot.setVisible(true);
  EXPECT_EQ(game.controlAt(100, 6700), &slot);
  slot.move(4300, 5100);
  EXPECT_EQ(game.controlAt(4310, 5110), &slot);
  game.control("swfCocuk").ZOrder(0);
  EXPECT_EQ(game.controlAt(4310, 5110), &game.control("swfCocuk"));

  ui::Screen& menu = show("frmMain");
  EXPECT_EQ(menu.controlAt(1900, 2500), nullptr);  // the gap between buttons 1 and 2
  EXPECT_EQ(menu.controlAt(1900, 2600), &menu.control("imgButton", 2));
  EXPECT_EQ(menu.controlAt(5000, 3300), &menu.control("Image1"));
}

TEST_F(Model, StoredOrderIsTheOrderOfTheLayers) {
  ui::Screen& story = show("frmStory");
  QStringList front;
  // The layer lists its controls from front to back, so the first name is the one that wins a hit
  // where boxes overlap.
  for (auto* c : story.windowedLayer()) front << c->displayName();
  EXPECT_EQ(front.join(','), "picBasla,picTekrar,picDur,picDevam,swfDC,mmcStory");
  EXPECT_EQ(story.controlAt(2200, 6100), &story.control("picBasla"));  // never the box behind it
  story.control("picDevam").ZOrder(0);
  EXPECT_EQ(story.windowedLayer().front(), &story.control("picDevam"));
}

// --- painting -----------------------------------------------------------------------------------------------

using testing_support::PaintSpy;
using testing_support::settle;

// The base is constructed before views, so at that point it is handed only an address:
// TestProgram's constructor may keep the pointer but not use it.
struct Painting : Fixture {
  Painting() : Fixture(&views) {}
  ui::WidgetViews views;
};

TEST_F(Painting, MovingOneControlRepaintsOnlyWhereItWasAndIs) {
  auto& game = static_cast<game::FrmOyun&>(show("frmOyun"));
  // Both timers are stopped so that no tick of the game adds paints to those counted below.
  game.get<ui::Timer>("tmrHareket").setEnabled(false);
  game.get<ui::Timer>("tmrSec").setEnabled(false);
  ui::Control& slot = game.control("imgCop", 0);
  slot.setPicture(game.control("imgMetal").picture());
  slot.move(3000, 1500);
  slot.setVisible(true);
  // The paints owed for showing the slot must be over before the spy is installed, or they would
  // be counted as well.
  settle();
  PaintSpy spy;
  game.view()->installEventFilter(&spy);

  // 1500 twips is pixel row 100, and 1505 / 15 = 100.33 still rounds to 100.
  slot.setTop(1505);  // a third of a pixel: nothing to draw
  settle();
  EXPECT_EQ(spy.paints, 0);

  slot.setTop(1515);  // one pixel down
  settle();
  // 3000 / 15 = 200 and 1515 / 15 = 101, so the box leaves row 100 and gains row 125: the old and
  // new places together are 30 x 26 pixels.
  EXPECT_EQ(spy.painted, QRegion(200, 100, 30, 25) + QRegion(200, 101, 30, 25));
  // The tin (25 x 23) in its box, white where the tin leaves it.
  const QImage shot = game.view()->grab().toImage();
  EXPECT_NE(shot.pixelColor(212, 112), QColor(Qt::white));
  // With the box now at (200, 101), these points lie 28 columns across and 24 rows down, past the
  // tin's 25 columns and 23 rows.
  for (const QPoint& white : {QPoint(228, 110), QPoint(212, 125)}) EXPECT_EQ(shot.pixelColor(white), QColor(Qt::white));

  spy.painted = {};
  game.get<ui::Label>("Label1").setCaption("-120");
  settle();
  // The bounding rectangle takes in every painted piece, so one stray repaint in the top 430 rows
  // would fail this.
  EXPECT_TRUE(QRect(0, 0, 640, 430).intersected(spy.painted.boundingRect()).isEmpty());
}

TEST_F(Painting, AMissingOrDamagedMovieShowsAPlainPlayerAndTheScreenGoesOn) {
  QTemporaryDir folder;
  QFile damaged(folder.filePath("kizS.swf"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // The first four bytes look like a real movie header, so the loader has to cope with the
  // nonsense after them. The escape ends at the g; a following letter from a to f would be read as
  // part of the number.
  damaged.write("FWS\x06garbage that is no movie");
  damaged.close();
  for (const QString& dir : {QStringLiteral("/nonexistent"), folder.path()}) {
    testing_support::TestProgram t(&views, dir);
    ui::Screen& s = t.show("frmYonerge");
    settle();
    const QImage shot = s.view()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(0xC8, 0xC8, 0xC8)) << dir.toStdString();
    t.program->event([&] { s.raiseClick(s.control("picAc")); });  // the buttons still work
    EXPECT_FALSE(s.control("picAc").Visible());
    // The count reaches two although neither folder holds a readable movie: failed loads are
    // counted too.
    EXPECT_EQ(s.get<ui::AnimationPlayer>("swfKiz").movieLoads(), 2);
  }
}

}  // namespace

// Widgets need a QApplication before they are made, so the tests run inside one. InitGoogleTest
// comes first, to take its own flags from the command line.
TARVELO_GUI_MAIN(QApplication, testing::InitGoogleTest(&argc, argv); return RUN_ALL_TESTS())
