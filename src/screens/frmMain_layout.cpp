// The main menu as it loads.
// Positions and sizes are twips (15 to the pixel); controls are listed in stored order, front to back within
// their layer.

#include "screens/frmMain.h"

namespace screens {
namespace {

using ui::ControlDef;
using ui::Kind;
using ui::MousePointer;
using ui::ScreenDef;

// The menu's two sets of button pictures: as the buttons stand, and lit under the pointer.
enum class ButtonLook { Normal, Isaret };

ControlDef imageList(QString name, ButtonLook look) {
  ControlDef d{.kind = Kind::ImageList, .name = std::move(name), .visible = false};
  const QString suffix = look == ButtonLook::Isaret ? QStringLiteral("_isaret") : QString();
  for (int i = 1; i <= 6; ++i) d.listPictures.push_back(QStringLiteral("menu/button%1%2").arg(i).arg(suffix));
  return d;
}

ScreenDef build() {
  ScreenDef s{"frmMain", "Tarvelo - Ana Ekran", "menu/board", false, {}};
  s.controls.push_back(imageList("imlIsaret", ButtonLook::Isaret));
  s.controls.push_back(imageList("imlNormal", ButtonLook::Normal));
  const int tops[] = {0, 1845, 2565, 3285, 4005, 4725, 5520};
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

}  // namespace

const ui::ScreenDef& FrmMain::layout() {
  static const ui::ScreenDef layout = build();
  return layout;
}

}  // namespace screens
