// The program's panels in its windows: the end card and the questions drawn over the picture at its scale, large
// enough for a board, reached by the pointer and the keys; the top-ten boxes as panels that wait for their answer
// without a window of their own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "game/frmOyun.h"
#include "support/painting.h"
#include "support/test_program.h"
#include "ui/panel_dialogs.h"
#include "ui/panel_paint.h"
#include "ui/view.h"

namespace {

using testing_support::settle;

struct Panels : testing::Test, testing_support::TestProgram {
  Panels() : TestProgram(&views, QCoreApplication::applicationDirPath()) {
    services.quit = [this] { quit = true; };
    program = std::make_unique<ui::Program>(services, screens.factory());
  }
  ~Panels() override { views.setFullScreen(false); }
  // The game's window at a scale: 1 in a window, 2.25 as full screen on a 1920 x 1080 board.
  ui::ScreenView& gameAt(double scale) {
    show("frmOyun");
    settle();
    ui::ScreenView& v = *program->screen("frmOyun").view();
    if (scale != 1.0) {
      views.setFullScreen(true);
      settle();
      v.setGeometry(0, 0, 1920, 1080);
      settle();
    }
    EXPECT_DOUBLE_EQ(v.scale(), scale);
    return v;
  }
  game::FrmOyun& game() { return static_cast<game::FrmOyun&>(program->screen("frmOyun")); }
  void endTheGame() {
    program->event([&] {
      for (int i = 0; i < 5; ++i) game().canDegistir(1);
    });
    settle();
  }
  static QRect inWindow(const ui::ScreenView& v, const QRectF& twips) {
    return v.toWindow(
        QRect(qRound(twips.x() / 15), qRound(twips.y() / 15), qRound(twips.width() / 15), qRound(twips.height() / 15)));
  }
  // How many rows of `area` hold a pixel close to `colour`: the height of what is drawn in it.
  static int rowsWith(const QImage& image, const QRect& area, const QColor& colour) {
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                std::abs(c.blue() - colour.blue()) <
            60) {
          ++rows;
          break;
        }
      }
    }
    return rows;
  }
  ui::WidgetViews views;
  bool quit = false;
};

// At both scales: the card's buttons are drawn where the pointer reaches them, 48 px high or more on the board, its
// text 18 px or more there; a touch on "Yeniden Oyna" starts a fresh game in a new window.
TEST_F(Panels, TheEndCardGrowsWithThePictureAndTheFingerReachesIt) {
  for (double scale : {1.0, 2.25}) {
    SCOPED_TRACE(scale);
    ui::ScreenView& v = gameAt(scale);
    endTheGame();
    const ui::Panel* card = game().panel();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->modal());
    const QImage shot = v.grab().toImage();
    const QRect again = inWindow(v, card->buttonRect(0));
    EXPECT_GE(again.height(), 52 * scale - 1);
    EXPECT_EQ(shot.pixelColor(again.left() + 6, again.center().y()), ui::panel_colours::kButton);
    const QRect title = inWindow(v, card->titleRect());
    const QRect line = inWindow(v, card->lineRect(0));
    if (scale > 2) {
      EXPECT_GE(again.height(), 48);
      EXPECT_GE(rowsWith(shot, title, ui::panel_colours::kEdge), 18);
      EXPECT_GE(rowsWith(shot, line, ui::panel_colours::kText), 18);
    } else {
      EXPECT_GE(rowsWith(shot, line, ui::panel_colours::kText), 8);
    }
    // Beside the card the field is still the game's.
    EXPECT_NE(shot.pixelColor(v.toWindow(QRect(20, 20, 1, 1)).topLeft()), ui::panel_colours::kCard);
    QTest::mouseClick(&v, Qt::LeftButton, {}, again.center());
    settle();
    ASSERT_TRUE(game().loaded());
    EXPECT_EQ(game().panel(), nullptr);
    EXPECT_NE(game().view(), &v) << "a fresh load of the screen";
    program->event([&] { game().Unload(); });
    views.setFullScreen(false);
    settle();
  }
}

// Enter on the card with "Yeniden Oyna" under the keyboard starts a new game and nothing else: the new game does not
// hear the Enter that chose it (which would cost it a heart).
TEST_F(Panels, EnterOnTheCardIsTheCardsAlone) {
  ui::ScreenView& v = gameAt(1.0);
  endTheGame();
  QTest::keyClick(&v, Qt::Key_Tab);
  settle();
  ASSERT_TRUE(game().panel());
  EXPECT_EQ(game().panel()->focus(), 0);
  QTest::keyClick(game().view(), Qt::Key_Return);
  settle();
  ASSERT_TRUE(game().loaded());
  EXPECT_EQ(game().panel(), nullptr);
  const ui::Picture& full = game().control("imgKalpC").picture();
  EXPECT_EQ(game().control("imgKalp", 1).picture(), full);
  program->event([&] { game().Unload(); });
}

// The exit question dims the picture and takes every key; in full screen the close button asks it, and Esc then
// answers "Hayır" rather than leaving full screen.
TEST_F(Panels, TheExitQuestionIsModalAtEveryScale) {
  for (double scale : {1.0, 2.25}) {
    SCOPED_TRACE(scale);
    ui::ScreenView& v = gameAt(scale);
    const QPoint corner = v.toWindow(QRect(4, 4, 1, 1)).topLeft();
    const QColor before = v.grab().toImage().pixelColor(corner);
    if (scale == 1.0) {
      QTest::keyClick(&v, Qt::Key_Escape);
    } else {
      QTest::mouseClick(&v, Qt::LeftButton, {}, v.closeButtonRect().center());
    }
    settle();
    const ui::Panel* question = game().panel();
    ASSERT_TRUE(question);
    EXPECT_TRUE(question->modal());
    EXPECT_EQ(question->contents().lines, QStringList{"Oyundan çıkmak istiyor musun?"});
    const QImage shot = v.grab().toImage();
    EXPECT_LT(shot.pixelColor(corner).lightness(), before.lightness()) << "the picture is dimmed";
    const QRect no = inWindow(v, question->buttonRect(1));
    if (scale > 2) {
      EXPECT_GE(no.height(), 48);
    }
    QTest::keyClick(&v, Qt::Key_Left);  // the keys move over the buttons, not the child
    settle();
    EXPECT_EQ(game().control("swfCocuk").Left(), 4200);
    EXPECT_EQ(game().panel()->focus(), 0);
    QTest::keyClick(&v, Qt::Key_Escape);
    settle();
    EXPECT_EQ(game().panel(), nullptr);
    EXPECT_EQ(views.fullScreen(), scale > 2);
    EXPECT_TRUE(game().get<ui::Timer>("tmrHareket").Enabled());
    program->event([&] { game().Unload(); });
    views.setFullScreen(false);
    settle();
  }
}

// The top-ten boxes wait inside the front window: no window of their own opens, Enter is Tamam, Esc İptal, and the
// name is the field's text as typed.
TEST_F(Panels, TheBoxesArePanelsOfTheFrontWindow) {
  ui::PanelDialogs boxes;
  boxes.program = program.get();
  ui::ScreenView& v = gameAt(1.0);
  auto visibleWindows = [] {
    const QWidgetList all = QApplication::topLevelWidgets();
    return std::count_if(all.begin(), all.end(), [](const QWidget* w) { return w->isVisible(); });
  };
  const auto windows = visibleWindows();
  int seen = 0;
  auto answer = [&](std::function<void(ui::Panel&)> act) {
    QTimer::singleShot(50, [&, act] {
      ui::Panel* p = game().panel();
      ASSERT_TRUE(p);
      EXPECT_EQ(visibleWindows(), windows);
      ++seen;
      act(*p);
    });
  };
  answer([&](ui::Panel& p) {
    EXPECT_EQ(p.contents().lines,
              QStringList({"Tebrikler ilk ona girdiniz. 3. sıradasınız.", "Skorunuzu kaydetmek istiyor musunuz?"}));
    EXPECT_EQ(p.contents().buttons, QStringList{"Tamam"});
    QTest::keyClick(&v, Qt::Key_Return);
  });
  program->event([&] {
    boxes.message("Tarvelo", "Tebrikler ilk ona girdiniz. 3. sıradasınız.\rSkorunuzu kaydetmek istiyor musunuz?");
  });
  answer([&](ui::Panel& p) {
    EXPECT_EQ(p.contents().title, "Bilgi Giriş penceresi");
    auto* field = v.findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_GE(field->height(), 20);
    field->setText(" Çağrı ");  // typed as the system's keyboard would
    QTest::keyClick(field, Qt::Key_Return);
  });
  std::optional<QString> name;
  program->event([&] { name = boxes.input("Bilgi Giriş penceresi", "Lütfen adınızı yazınız."); });
  EXPECT_EQ(name, QString(" Çağrı "));
  answer([&](ui::Panel&) { QTest::keyClick(&v, Qt::Key_Escape); });
  program->event([&] { name = boxes.input("Bilgi Giriş penceresi", "Lütfen adınızı yazınız."); });
  EXPECT_FALSE(name.has_value());
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(game().panel(), nullptr);
  EXPECT_EQ(v.findChild<QLineEdit*>(), nullptr);
}

}  // namespace
