// The instructions screen as it loads, before its Load event runs.
// Positions and sizes are twips (15 to the pixel); controls are listed in stored order, front to back within
// their layer.

#include "screens/frmYonerge.h"

namespace screens {
namespace {

using ui::Kind;
using ui::ScreenDef;

ScreenDef build() {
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

}  // namespace

const ui::ScreenDef& FrmYonerge::layout() {
  static const ui::ScreenDef layout = build();
  return layout;
}

}  // namespace screens
