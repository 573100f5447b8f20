// The seven screens as they are loaded, before their Load events run. Positions and sizes are twips (15 to the
// pixel); controls are listed in stored order, front to back within their layer.

#include <QHash>
#include <stdexcept>

#include "ui/definition.h"

namespace ui {
namespace {

ControlDef image(QString name, int index, int left, int top, int width, int height, QString picture, bool stretch) {
  ControlDef d{Kind::Image, std::move(name), index, left, top, width, height};
  d.picture = std::move(picture);
  d.stretch = stretch;
  d.autoSize = !stretch;
  return d;
}

ControlDef pictureBox(QString name, int index, int left, int top, int width, int height, QString picture, bool fit,
                      int tab, bool visible = true) {
  ControlDef d{Kind::PictureBox, std::move(name), index, left, top, width, height, visible};
  d.picture = std::move(picture);
  d.autoSize = fit;
  d.tabIndex = tab;
  return d;
}

ControlDef label(QString name, int index, int left, int top, int width, int height, QString caption, QString font,
                 double points, bool fitToText, int tab = -1) {
  ControlDef d{Kind::Label, std::move(name), index, left, top, width, height};
  d.caption = std::move(caption);
  d.font = std::move(font);
  d.fontPoints = points;
  d.autoSize = fitToText;
  d.tabIndex = tab;
  return d;
}

ControlDef player(QString name, int left, int top, int width, int height, int tab) {
  ControlDef d{Kind::AnimationPlayer, std::move(name), -1, left, top, width, height};
  d.tabIndex = tab;
  return d;
}

ControlDef multimedia(QString name, int left, int top, int width, int height, int tab) {
  ControlDef d{Kind::MultimediaControl, std::move(name), -1, left, top, width, height, false};
  d.tabIndex = tab;
  return d;
}

ControlDef timer(QString name, int interval) {
  ControlDef d{Kind::Timer, std::move(name)};
  d.visible = false;
  d.interval = interval;
  d.enabled = true;
  return d;
}

ControlDef imageList(QString name, const QString& look) {
  ControlDef d{Kind::ImageList, std::move(name)};
  d.visible = false;
  for (int i = 1; i <= 6; ++i) d.listPictures.push_back(QStringLiteral("menu/button%1%2").arg(i).arg(look));
  return d;
}

ScreenDef game() {
  ScreenDef s{"frmOyun", "Tarvelo - Oyun Ekranı", "game/landscape", true, {}};
  ControlDef frame{Kind::Frame, "Frame1", -1, 7560, 1080, 1935, 2895, false};
  frame.tabIndex = 3;
  frame.children.push_back(timer("tmrSec", 500));
  frame.children.push_back(timer("tmrHareket", 10));
  // Holders of the pieces' picture objects: the code hands these very objects to the falling slots.
  for (const char* piece : {"Metal", "Plastik", "Kagit", "Cam", "Atik", "Yavas", "Can"}) {
    ControlDef d = image(QStringLiteral("img") + piece, -1, 0, 0, 450, 375,
                         QStringLiteral("game/") + QString::fromLatin1(piece).toLower(), true);
    d.visible = false;
    frame.children.push_back(d);
  }
  frame.children.push_back(image("imgKalpX", -1, 0, 0, 600, 480, "game/kalp_bos", true));
  frame.children.push_back(image("imgKalpC", -1, 0, 0, 600, 480, "game/kalp_dolu", true));
  s.controls.push_back(frame);

  ControlDef text{Kind::TextBox, "txtMecbur", -1, 9700, 5640, 150, 285};
  text.tabIndex = 0;  // the lowest: it takes the focus, out of sight
  s.controls.push_back(text);
  s.controls.push_back(player("swfCocuk", 4200, 5040, 1335, 1335, 1));
  s.controls.push_back(pictureBox("imgCop", 0, 9360, 100, 450, 375, {}, false, 4, false));
  s.controls.push_back(label("Label2", -1, 6840, 6600, 1215, 495, "Puanınız:", "Comic Sans MS", 14.25, false, 5));
  for (int j = 1; j <= 5; ++j) s.controls.push_back(image("imgKalp", j, 720 * (j - 1), 6600, 600, 480, {}, true));
  s.controls.push_back(label("Label1", -1, 8040, 6600, 180, 390, "0", "Comic Sans MS", 14.25, true, 2));
  return s;
}

ScreenDef menu() {
  ScreenDef s{"frmMain", "Tarvelo - Ana Ekran", "menu/board", false, {}};
  s.controls.push_back(imageList("imlIsaret", "_isaret"));
  s.controls.push_back(imageList("imlNormal", ""));
  const int tops[] = {0, 1845, 2565, 3285, 4005, 4725, 5520};
  for (int i : {6, 5, 1, 4, 3, 2}) {
    ControlDef b = image("imgButton", i, 1800, tops[i], 3000, 540, QStringLiteral("menu/button%1").arg(i), false);
    b.pointer = MousePointer::UpArrow;
    s.controls.push_back(b);
  }
  s.controls.push_back(image("Image1", -1, 4920, 3240, 3375, 2730, "menu/image1", true));
  return s;
}

ScreenDef story() {
  ScreenDef s{"frmStory", "Tarvelo - Hikaye", {}, false, {}};
  s.controls.push_back(pictureBox("picBasla", -1, 2160, 6000, 1530, 660, "story/basla", true, 4));
  s.controls.push_back(pictureBox("picTekrar", -1, 2160, 6000, 1530, 660, "story/tekrar", true, 5));
  s.controls.push_back(pictureBox("picDur", -1, 3840, 6000, 1530, 660, "story/dur", true, 3));
  s.controls.push_back(pictureBox("picDevam", -1, 3840, 6000, 1530, 660, "story/devam", true, 2));
  s.controls.push_back(player("swfDC", 0, 0, 9615, 7140, 1));
  s.controls.push_back(multimedia("mmcStory", 840, 3600, 3540, 570, 0));
  return s;
}

ScreenDef instructions() {
  ScreenDef s{"frmYonerge", "Tarvelo - Nasıl Oynanır", {}, false, {}};
  s.controls.push_back(pictureBox("picAc", -1, 6840, 6120, 915, 390, "yonerge/ses_ac", true, 2));
  s.controls.push_back(pictureBox("picKapa", -1, 6840, 6120, 915, 390, "yonerge/ses_kapa", true, 3));
  s.controls.push_back(player("swfKiz", 0, 0, 9615, 7215, 1));
  s.controls.push_back(multimedia("mmcKiz", 0, 0, 3615, 495, 0));
  return s;
}

ScreenDef scoreBoard() {
  ScreenDef s{"frmSkorlar", "Tarvelo - En İyi Skorlar", "scores/board", false, {}};
  auto row = [](int i) { return 2160 + 360 * (i - 1); };
  for (int i = 10; i >= 1; --i)
    s.controls.push_back(label("lblSayi", i, 5880, row(i), 675, 270, "55555", "Arial", 12, true));
  for (int i = 10; i >= 1; --i)
    s.controls.push_back(label("lblAd", i, 2760, row(i), 1215, 270, "Oyuncu Adı", "Arial", 12, true));
  for (int i = 10; i >= 1; --i)
    s.controls.push_back(label("lblSira", i, 1800, row(i), 615, 270, "Sıra 1", "Arial", 12, true));
  s.controls.push_back(label("lblSkor", -1, 5880, 1680, 660, 330, "Skor:", "Arial", 14.25, true));
  s.controls.push_back(label("lblAdi", -1, 2760, 1680, 525, 330, "Adı:", "Arial", 14.25, true));
  return s;
}

const QHash<QString, ScreenDef>& all() {
  static const QHash<QString, ScreenDef> screens = [] {
    QHash<QString, ScreenDef> h;
    for (ScreenDef d : {menu(), game(), story(), instructions(), scoreBoard(),
                        ScreenDef{"frmCop", "Tarvelo - Çöp Çeşitleri", "cop/board", false, {}},
                        ScreenDef{"frmAbout", "Tarvelo - Biz Kimiz?", "about/board", false, {}}})
      h.insert(d.name, d);
    return h;
  }();
  return screens;
}

}  // namespace

const ScreenDef& screenDefinition(const QString& name) {
  auto it = all().find(name);
  if (it == all().end()) throw std::out_of_range("no screen " + name.toStdString());
  return *it;
}

const std::vector<QString>& screenNames() {
  static const std::vector<QString> names{"frmMain",    "frmOyun", "frmStory", "frmYonerge",
                                          "frmSkorlar", "frmCop",  "frmAbout"};
  return names;
}

}  // namespace ui
