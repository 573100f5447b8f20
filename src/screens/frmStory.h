#pragma once

#include "ui/program.h"

namespace screens {

// The story: the grandfather and the child take turns in four narration clips, each with its speaker's movie.
class FrmStory : public ui::Screen {
 public:
  explicit FrmStory(ui::Program& program);
  // The screen as it loads, before its Load event runs (frmStory_layout.cpp).
  static const ui::ScreenDef& layout();
  void Load() override;
  void Form_Unload() override;
  void describeVariables(std::vector<std::pair<QString, QString>>& out) const override;

 private:
  void picBasla_Click();
  void picDur_Click();
  void mmcStory_Done();
  ui::AnimationPlayer& swfDC() const { return get<ui::AnimationPlayer>("swfDC"); }
  ui::MultimediaControl& mmcStory() const { return get<ui::MultimediaControl>("mmcStory"); }

  uint8_t adim = 0;  // 0: no story running; 1 to 4: the clip now playing
};

}  // namespace screens
