// The story screen as it loads, before its Load event runs.
// Positions and sizes are twips (15 to the pixel); controls are listed in stored order, front to back within
// their layer.

#include "screens/frmStory.h"

namespace screens {
namespace {

using ui::Kind;
using ui::ScreenDef;

// FrmStory looks these controls up by name, so a name changed here must change there too.
ScreenDef build() {
  ScreenDef s{"frmStory", "Tarvelo - Hikaye", "story/board", false, {}};
  // picBasla and picTekrar have the same rectangle, and picBasla, listed first, lies in front.
  // FrmStory gives it picTekrar's picture once the story is started, so picTekrar serves as the
  // store of that picture.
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
  // In pixels the button stands at 256, 400 and measures 102 by 44.
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picDur",
                        .left = 3840,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/dur",
                        .autoSize = true,
                        .tabIndex = 3});
  // Covered by picDur, which has the same rectangle and borrows this picture when it is clicked to
  // pause.
  s.controls.push_back({.kind = Kind::PictureBox,
                        .name = "picDevam",
                        .left = 3840,
                        .top = 6000,
                        .width = 1530,
                        .height = 660,
                        .picture = "story/devam",
                        .autoSize = true,
                        .tabIndex = 2});
  // Covers 641 by 476 pixels from the top left corner, the buttons' area included. Hence its place
  // after them in the list: ahead of them it would hide those in its layer.
  s.controls.push_back({.kind = Kind::AnimationPlayer,
                        .name = "swfDC",
                        .left = 0,
                        .top = 0,
                        .width = 9615,
                        .height = 7140,
                        .tabIndex = 1});
  // Not shown: FrmStory drives it by commands, and its Done event moves the story on to the next
  // clip.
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

}  // namespace

const ui::ScreenDef& FrmStory::layout() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const ui::ScreenDef layout = build();
  return layout;
}

}  // namespace screens
