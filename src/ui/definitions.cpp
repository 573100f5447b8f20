// The seven screens as they are loaded, before their Load events run. Positions and sizes are twips (15 to the
// pixel); controls are listed in stored order, front to back within their layer.

#include <QHash>
#include <stdexcept>

#include "ui/definition.h"

namespace ui {
namespace {

// Both font names are set up during static initialisation and copied into the labels when all()
// first builds the screens. That first call must therefore not come from a static initialiser in
// another source file, where these strings might still be empty.
const QString kComic = QStringLiteral("Comic Sans MS");
const QString kArial = QStringLiteral("Arial");

// Every timer loads enabled, with no size or place, so only its name and its interval in
// milliseconds tell it from another.
ControlDef timer(QString name, int interval) {
  return {.kind = Kind::Timer, .name = std::move(name), .visible = false, .interval = interval, .enabled = true};
}

// The menu's two sets of button pictures: as the buttons stand, and lit under the pointer.
enum class ButtonLook { Normal, Isaret };

// Picture i of a list belongs to button i, counted from 1, though it sits at listPictures[i - 1].
// For button 3 the Normal list names menu/button3 and the Isaret list menu/button3_isaret.
ControlDef imageList(QString name, ButtonLook look) {
  ControlDef d{.kind = Kind::ImageList, .name = std::move(name), .visible = false};
  const QString suffix = look == ButtonLook::Isaret ? QStringLiteral("_isaret") : QString();
  for (int i = 1; i <= 6; ++i) d.listPictures.push_back(QStringLiteral("menu/button%1%2").arg(i).arg(suffix));
  return d;
}

// The braces fill ScreenDef by position, so they follow the order of its fields; the fourth value
// makes this the one screen with keyPreview on. The text box starts at 9700 twips, about 647
// pixels, beyond the picture's 640 columns.
ScreenDef game() {
  ScreenDef s{"frmOyun", "Tarvelo - Oyun Ekranı", "game/landscape", true, {}};
  // Children are placed from the frame's own corner, here 504 by 72 pixels: pixelRect adds the
  // Left and Top of each enclosing frame. A child given no left or top starts at that corner.
  ControlDef frame{.kind = Kind::Frame,
                   .name = "Frame1",
                   .left = 7560,
                   .top = 1080,
                   .width = 1935,
                   .height = 2895,
                   .visible = false,
                   .tabIndex = 3};
  frame.children.push_back(timer("tmrSec", 500));
  frame.children.push_back(timer("tmrHareket", 10));
  // Holders of the pieces' picture objects: the code hands these very objects to the falling slots.
  for (const char* piece : {"Metal", "Plastik", "Kagit", "Cam", "Atik", "Yavas", "Can"}) {
    // One word gives both names, so Metal becomes the control imgMetal with the picture
    // game/metal. With stretch on, the holder stays 30 by 25 pixels whatever the size of its
    // picture.
    frame.children.push_back({.kind = Kind::Image,
                              .name = QStringLiteral("img") + piece,
                              .width = 450,
                              .height = 375,
                              .visible = false,
                              .picture = QStringLiteral("game/") + QString::fromLatin1(piece).toLower(),
                              .stretch = true});
  }
  // These two keep the default visible = true, unlike the holders above, although the frame around
  // them starts hidden. Their 40 by 32 pixels match the imgKalp row below.
  for (const auto& [name, picture] : {std::pair{"imgKalpX", "game/kalp_bos"}, std::pair{"imgKalpC", "game/kalp_dolu"}})
    frame.children.push_back(
        {.kind = Kind::Image, .name = name, .width = 600, .height = 480, .picture = picture, .stretch = true});
  // push_back stores a copy: a child added to the local frame after this line would not reach the
  // screen.
  s.controls.push_back(frame);

  // The lowest tab index: it takes the focus, out of sight.
  s.controls.push_back({.kind = Kind::TextBox,
                        .name = "txtMecbur",
                        .left = 9700,
                        .top = 5640,
                        .width = 150,
                        .height = 285,
                        .tabIndex = 0});
  // The box is 89 by 89 pixels, 7921 in all. MovieSlot keeps players and drawn frames only for
  // boxes of up to 128 × 128 = 16384 pixels, so enlarging this one past that would have its movies
  // drawn afresh each time.
  s.controls.push_back({.kind = Kind::AnimationPlayer,
                        .name = "swfCocuk",
                        .left = 4200,
                        .top = 5040,
                        .width = 1335,
                        .height = 1335,
                        .tabIndex = 1});
  // Element 0 is the only member of this control array in the stored screen. It starts hidden and
  // without a picture, at the same 30 by 25 pixels as the holders in the frame.
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "imgCop",
                        .index = 0,
                        .left = 9360,
                        .top = 100,
                        .width = 450,
                        .height = 375,
                        .visible = false,
                        .tabIndex = 4});
  // This label ends at 6840 + 1215 = 8055 twips, one pixel past the left edge of Label1 at 8040.
  // It is stored earlier, so it lies in front where they meet.
  s.controls.push_back({.kind = Kind::Label,
                        .name = "Label2",
                        .left = 6840,
                        .top = 6600,
                        .width = 1215,
                        .height = 495,
                        .caption = "Puanınız:",
                        .font = kComic,
                        .fontPoints = 14.25,
                        .tabIndex = 5});
  // Elements count from 1, 48 pixels apart and 40 wide: the first starts at 0 twips, the fifth at
  // 2880, with 8 pixels between neighbours. They load without a picture.
  for (int j = 1; j <= 5; ++j) {
    s.controls.push_back({.kind = Kind::Image,
                          .name = "imgKalp",
                          .index = j,
                          .left = 720 * (j - 1),
                          .top = 6600,
                          .width = 600,
                          .height = 480,
                          .stretch = true});
  }
  // autoSize fits the label to its text, so the width given here is only that of the start and a
  // longer number widens it.
  s.controls.push_back({.kind = Kind::Label,
                        .name = "Label1",
                        .left = 8040,
                        .top = 6600,
                        .width = 180,
                        .height = 390,
                        .autoSize = true,
                        .caption = "0",
                        .font = kComic,
                        .fontPoints = 14.25,
                        .tabIndex = 2});
  return s;
}

// The buttons start with the same picture names that imlNormal lists, so putting a list's picture
// i on button i restores or lights it. A renamed picture has to change in both places.
ScreenDef menu() {
  ScreenDef s{"frmMain", "Tarvelo - Ana Ekran", "menu/board", false, {}};
  s.controls.push_back(imageList("imlIsaret", ButtonLook::Isaret));
  s.controls.push_back(imageList("imlNormal", ButtonLook::Normal));
  // Entry 0 is a filler that lets tops[i] be read by button number. The steps are 720 twips, 48
  // pixels, except the last, which is 795.
  const int tops[] = {0, 1845, 2565, 3285, 4005, 4725, 5520};
  // The order is the stored one, front to back, and not that of the numbers. Sorting it would
  // change which button lies in front wherever two overlap.
  for (int i : {6, 5, 1, 4, 3, 2}) {
    s.controls.push_back({.kind = Kind::Image,
                          .name = "imgButton",
                          .index = i,
                          .left = 1800,
                          .top = tops[i],
                          .width = 3000,
                          .height = 540,
                          .picture = QStringLiteral("menu/button%1").arg(i),
                          .autoSize = true,
                          .pointer = MousePointer::UpArrow});
  }
  // Its left edge is 120 twips, 8 pixels, to the right of where the buttons' stored width ends
  // (1800 + 3000 = 4800).
  s.controls.push_back({.kind = Kind::Image,
                        .name = "Image1",
                        .left = 4920,
                        .top = 3240,
                        .width = 3375,
                        .height = 2730,
                        .picture = "menu/image1",
                        .stretch = true});
  return s;
}

// Four buttons share two places, and all four load visible: picBasla covers picTekrar and picDur
// covers picDevam, because the earlier record lies in front. Swapping a pair would show the other
// button first.
ScreenDef story() {
  ScreenDef s{"frmStory", "Tarvelo - Hikaye", {}, false, {}};
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picBasla",
                        .left = 2160,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/basla",
                        .autoSize = true,
                        .tabIndex = 4});
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picTekrar",
                        .left = 2160,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/tekrar",
                        .autoSize = true,
                        .tabIndex = 5});
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picDur",
                        .left = 3840,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/dur",
                        .autoSize = true,
                        .tabIndex = 3});
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picDevam",
                        .left = 3840,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/devam",
                        .autoSize = true,
                        .tabIndex = 2});
  // Stored after the buttons so that it lies behind them within their layer. It spans 641 by 476
  // pixels, nearly the whole picture, and the screen has no background of its own.
  s.controls.push_back({.kind = Kind::AnimationPlayer,
                        .name = "swfDC",
                        .left = 0,
                        .top = 0,
                        .width = 9615,
                        .height = 7140,
                        .tabIndex = 1});
  s.controls.push_back({.kind = Kind::MultimediaControl,
                        .name = "mmcStory",
                        .left = 840,
                        .top = 3600,
                        .width = 3540,
                        .height = 570,
                        .visible = false,
                        .tabIndex = 0});
  return s;
}

// As on the story screen, two buttons share one place and the first stored, picAc, is in front.
// The movie box, 641 by 481 pixels, covers the whole picture, which has no background.
ScreenDef instructions() {
  ScreenDef s{"frmYonerge", "Tarvelo - Nasıl Oynanır", {}, false, {}};
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picAc",
                        .left = 6840,
                        .top = 6120,
                        .width = 915,
                        .height = 390,
                        .picture = "yonerge/ses_ac",
                        .autoSize = true,
                        .tabIndex = 2});
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picKapa",
                        .left = 6840,
                        .top = 6120,
                        .width = 915,
                        .height = 390,
                        .picture = "yonerge/ses_kapa",
                        .autoSize = true,
                        .tabIndex = 3});
  s.controls.push_back({.kind = Kind::AnimationPlayer,
                        .name = "swfKiz",
                        .left = 0,
                        .top = 0,
                        .width = 9615,
                        .height = 7215,
                        .tabIndex = 1});
  s.controls.push_back({.kind = Kind::MultimediaControl,
                        .name = "mmcKiz",
                        .left = 0,
                        .top = 0,
                        .width = 3615,
                        .height = 495,
                        .visible = false,
                        .tabIndex = 0});
  return s;
}

// Three columns of ten labels come first, then two headings that share the left edges of the
// lblSayi and lblAd columns.
ScreenDef scoreBoard() {
  ScreenDef s{"frmSkorlar", "Tarvelo - En İyi Skorlar", "scores/board", false, {}};
  // Rows count from 1 and are 24 pixels apart: row 1 is at 2160 twips, row 10 at 2160 + 360 × 9 =
  // 5400.
  auto row = [](int i) { return 2160 + 360 * (i - 1); };
  // Appends ten labels to s, which it holds by reference. All ten start with the same caption, so
  // only the index tells the rows apart until their text is set.
  auto column = [&](const QString& name, int left, int width, const QString& caption) {
    // Counts down because stored order runs front to back: row 10 is the frontmost of its column.
    for (int i = 10; i >= 1; --i) {
      s.controls.push_back({.kind = Kind::Label,
                            .name = name,
                            .index = i,
                            .left = left,
                            .top = row(i),
                            .width = width,
                            .height = 270,
                            .autoSize = true,
                            .caption = caption,
                            .font = kArial,
                            .fontPoints = 12});
    }
  };
  column("lblSayi", 5880, 675, "55555");
  column("lblAd", 2760, 1215, "Oyuncu Adı");
  column("lblSira", 1800, 615, "Sıra 1");
  s.controls.push_back({.kind = Kind::Label,
                        .name = "lblSkor",
                        .left = 5880,
                        .top = 1680,
                        .width = 660,
                        .height = 330,
                        .autoSize = true,
                        .caption = "Skor:",
                        .font = kArial,
                        .fontPoints = 14.25});
  s.controls.push_back({.kind = Kind::Label,
                        .name = "lblAdi",
                        .left = 2760,
                        .top = 1680,
                        .width = 525,
                        .height = 330,
                        .autoSize = true,
                        .caption = "Adı:",
                        .font = kArial,
                        .fontPoints = 14.25});
  return s;
}

// Built once, on the first call, and never changed afterwards, so references into it stay valid
// while the program runs. The key is each screen's own name; a second definition of the same name
// would silently replace the first.
const QHash<QString, ScreenDef>& all() {
  static const QHash<QString, ScreenDef> screens = [] {
    QHash<QString, ScreenDef> h;
    // The last two screens are a background and a title, with no controls.
    for (ScreenDef d : {menu(), game(), story(), instructions(), scoreBoard(),
                        ScreenDef{"frmCop", "Tarvelo - Çöp Çeşitleri", "cop/board", false, {}},
                        ScreenDef{"frmAbout", "Tarvelo - Biz Kimiz?", "about/board", false, {}}})
      h.insert(d.name, d);
    return h;
  }();
  return screens;
}

}  // namespace

// The caller gets a reference to the shared record, not a copy. Names must match exactly, capitals
// included; an unknown one throws rather than giving an empty screen.
const ScreenDef& screenDefinition(const QString& name) {
  auto it = all().find(name);
  if (it == all().end()) throw std::out_of_range("no screen " + name.toStdString());
  return *it;
}

// Kept by hand beside all(): a screen added there must be added here too. The list also gives a
// fixed order, which a QHash does not.
const std::vector<QString>& screenNames() {
  static const std::vector<QString> names{"frmMain",    "frmOyun", "frmStory", "frmYonerge",
                                          "frmSkorlar", "frmCop",  "frmAbout"};
  return names;
}

}  // namespace ui
