/*
 * Switches the girl's spoken instructions on and off, changing her movie, the sound and the
 * visible button together. Which button is visible is the only record of whether she is talking.
 */
#include "screens/frmYonerge.h"

namespace screens {

FrmYonerge::FrmYonerge(ui::Program& program) : Screen(program, layout()) {
  on("picAc").Click = [this](int16_t) { picAc_Click(); };
  on("picKapa").Click = [this](int16_t) { picKapa_Click(); };
  on("mmcKiz").Done = [this] { mmcKiz_Done(); };
}

void FrmYonerge::Load() {
  swfKiz().LoadMovie(0, program().path("\\kizS.swf"));
  mmcKiz().setDeviceType("MPEGVideo");
  mmcKiz().setFileName(program().path("\\kiz.mp3"));
  mmcKiz().setCommand("open");
}

void FrmYonerge::picAc_Click() {
  swfKiz().LoadMovie(0, program().path("\\kizK.swf"));
  mmcKiz().setFileName(program().path("\\kiz.mp3"));
  // picKapa_Click closes the clip, so each switch-on has to open it again before it can play.
  mmcKiz().setCommand("open");
  mmcKiz().setCommand("play");
  control("picAc").setVisible(false);
  control("picKapa").setVisible(true);
}

void FrmYonerge::picKapa_Click() {
  swfKiz().LoadMovie(0, program().path("\\kizS.swf"));
  mmcKiz().setCommand("close");
  control("picKapa").setVisible(false);
  control("picAc").setVisible(true);
}

// The girl stops talking with her clip: the screen shows what a switch-off shows.
void FrmYonerge::mmcKiz_Done() {
  // picAc is hidden only while the narration is on, so a Done that arrives after a switch-off
  // changes nothing.
  if (!control("picAc").Visible()) picKapa_Click();
}

void FrmYonerge::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace screens
