#pragma once

#include "ui/program.h"

namespace screens {

// How to play: the girl explains the rules aloud; one button switches the narration on, the other off.
class FrmYonerge : public ui::Screen {
 public:
  explicit FrmYonerge(ui::Program& program);
  // The screen as it loads, before its Load event runs (frmYonerge_layout.cpp).
  static const ui::ScreenDef& layout();
  void Load() override;
  void Form_Unload() override;

 private:
  void picAc_Click();
  void picKapa_Click();
  void mmcKiz_Done();
  ui::AnimationPlayer& swfKiz() const { return get<ui::AnimationPlayer>("swfKiz"); }
  ui::MultimediaControl& mmcKiz() const { return get<ui::MultimediaControl>("mmcKiz"); }
};

}  // namespace screens
