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

  // The speaker's talking movie of step `adim`.
  const char* konusan() const;

  uint8_t adim = 0;           // 0: no story running; 1 to 4: the clip now playing
  bool duraklatildi = false;  // the clip of step `adim` is held by the pause button
  ui::Picture durdurResmi_;   // the pause button's own picture, shown again when the story goes on
};

}  // namespace screens
