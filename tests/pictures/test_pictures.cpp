// The compiled-in pictures: every one the screens load is there at its size
// (and twice that for HiDPI), and the words drawn in the buttons and headings
// are exactly the ones the screens promise.

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures.h"

namespace {

// The name is the path without ending, below ":/pictures/" for the compiled-in JPEGs and below the
// source folder for the SVGs. The size is the plain one in pixels; the HiDPI size is derived from
// it.
struct Picture {
  const char* name;
  int width;
  int height;
};

constexpr Picture kPictures[] = {
    {"game/landscape", 640, 480},
    {"game/metal", 25, 23},
    {"game/plastik", 25, 23},
    {"game/kagit", 25, 23},
    {"game/cam", 25, 23},
    {"game/atik", 25, 23},
    {"game/yavas", 25, 23},
    {"game/can", 25, 23},
    {"game/kalp_dolu", 171, 199},
    {"game/kalp_bos", 171, 199},
    {"menu/board", 640, 480},
    {"menu/image1", 249, 206},
    {"menu/button1", 200, 36},
    {"menu/button2", 200, 36},
    {"menu/button3", 200, 36},
    {"menu/button4", 200, 36},
    {"menu/button5", 200, 36},
    {"menu/button6", 200, 36},
    {"menu/button1_isaret", 200, 36},
    {"menu/button2_isaret", 200, 36},
    {"menu/button3_isaret", 200, 36},
    {"menu/button4_isaret", 200, 36},
    {"menu/button5_isaret", 200, 36},
    {"menu/button6_isaret", 200, 36},
    {"scores/board", 640, 480},
    {"cop/board", 640, 480},
    {"about/board", 640, 480},
    {"story/board", 640, 480},
    {"story/basla", 102, 44},
    {"story/tekrar", 102, 44},
    {"story/dur", 102, 44},
    {"story/devam", 102, 44},
    {"yonerge/ses_ac", 61, 26},
    {"yonerge/ses_kapa", 61, 26},
};

// All the character data under the element with the given id, tspans joined
// by a space (a two-line label reads as its words).
QString textOfElement(const QString& svgFile, const QString& id) {
  QFile f(svgFile);
  // The error text is returned as the element's text, so an unreadable file fails the caller's
  // comparison and names its path there.
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<cannot read %1>").arg(svgFile);
  QXmlStreamReader xml(&f);
  QStringList parts;
  // 0 means outside the wanted element, 1 directly in it, and more inside nested elements. A label
  // with two tspans goes 1, 2, 1, 2, 1, 0.
  int depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      if (depth > 0)
        ++depth;
      else if (xml.attributes().value(QLatin1StringView("id")) == id)
        depth = 1;
    } else if (xml.isEndElement() && depth > 0) {
      // Back at 0 the element is closed, so a later element with the same id is not read.
      if (--depth == 0) break;
    } else if (xml.isCharacters() && depth > 0 && !xml.isWhitespace()) {
      // Whitespace between tspans is skipped, or the join would add spaces of its own: "Tekrar"
      // and "Dinle" give "Tekrar Dinle".
      parts << xml.text().toString();
    }
  }
  // An id that is not found gives an empty string.
  return parts.join(QLatin1Char(' '));
}

// The wording is checked in the SVG sources, while sizes and contrast are checked in the
// compiled-in JPEGs. The macro must be a string literal, since it is joined to the rest at compile
// time.
QString source(const char* name) {
  return QStringLiteral(TARVELO_PICTURES_SOURCE_DIR "/%1.svg").arg(QLatin1StringView(name));
}

class PicturesTest : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test opens a ":/pictures/" path.
  static void SetUpTestSuite() { initPictures(); }
};

TEST_F(PicturesTest, EveryPictureHasItsSizeAndADoubleSizeTwin) {
  for (const Picture& p : kPictures) {
    const QString base = QStringLiteral(":/pictures/%1").arg(QLatin1StringView(p.name));
    // A picture that is missing or cannot be decoded is a null image of size 0 x 0, so the size
    // checks catch that too. "game/metal" must be 25 x 23 here and 50 x 46 in its twin.
    const QImage one(base + QLatin1StringView(".jpg"));
    const QImage two(base + QLatin1StringView("@2x.jpg"));
    EXPECT_EQ(one.size(), QSize(p.width, p.height)) << p.name;
    EXPECT_EQ(two.size(), QSize(2 * p.width, 2 * p.height)) << p.name;
  }
}

TEST_F(PicturesTest, MenuButtonsShowTheirLabelsInBothLooks) {
  // The order is that of the button numbers: labels[0] belongs to button1.
  const char* labels[] = {"Hikayeyi Dinle", "Çöp Çeşitleri", "Nasıl Oynanır?", "Oyuna Başla", "Skorlar", "Hakkımızda"};
  for (int i = 1; i <= 6; ++i) {
    const QString expected = QString::fromUtf8(labels[i - 1]);
    const QByteArray normal = QStringLiteral("menu/button%1").arg(i).toUtf8();
    const QByteArray marked = QStringLiteral("menu/button%1_isaret").arg(i).toUtf8();
    EXPECT_EQ(textOfElement(source(normal), QStringLiteral("label")), expected) << normal.constData();
    EXPECT_EQ(textOfElement(source(marked), QStringLiteral("label")), expected) << marked.constData();
  }
}

// The highlighted menu button must read as well as the normal one: its letters at least 4.5:1 against the white
// behind them (the letters' core, a quarter of the way from their darkest pixel, so that anti-aliased edges count
// for little).
double luminance(QColor c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

TEST_F(PicturesTest, HighlightedMenuLettersStandOutFromTheirBackground) {
  for (int i = 1; i <= 6; ++i) {
    const QImage image(QStringLiteral(":/pictures/menu/button%1_isaret.jpg").arg(i));
    ASSERT_FALSE(image.isNull());
    // One pixel near the top right corner stands for the whole background, so it must stay free of
    // letters and border.
    const double background = luminance(image.pixelColor(image.width() - 2, 2));
    std::vector<double> ink;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 33; x < image.width(); ++x)  // right of the leaf
        if (const double l = luminance(image.pixelColor(x, y)); l < 0.75 * background) ink.push_back(l);
    // This also keeps the index below valid, as an empty list has no element to take.
    ASSERT_GT(ink.size(), 50u) << i;
    std::sort(ink.begin(), ink.end());
    // With 400 ink pixels sorted from dark to light, this is ink[100].
    const double core = ink[ink.size() / 4];
    // Against pure white, 1.05 / (core + 0.05) reaches 4.5 only while core is at most about 0.183.
    EXPECT_GE((background + 0.05) / (core + 0.05), 4.5) << "button " << i;
  }
}

TEST_F(PicturesTest, HeadingsAndOtherButtonsSayWhatTheScreensExpect) {
  const struct {
    const char* file;
    const char* id;
    const char* text;
  } cases[] = {
      {"menu/board", "heading", "Tarvelo"},      {"scores/board", "heading", "Skorlar"},
      {"cop/board", "heading", "Çöp Çeşitleri"}, {"about/board", "heading", "Biz Kimiz?"},
      {"story/basla", "label", "Başla"},         {"story/tekrar", "label", "Tekrar Dinle"},
      {"story/dur", "label", "Durdur"},          {"story/devam", "label", "Devam et"},
      {"yonerge/ses_ac", "label", "Sesi Aç"},    {"yonerge/ses_kapa", "label", "Sesi Kapa"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textOfElement(source(c.file), QLatin1StringView(c.id)), QString::fromUtf8(c.text)) << c.file;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin when the application object is constructed, so this must come
  // first; "offscreen" needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
