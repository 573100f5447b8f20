#pragma once

#include "ui/program.h"

namespace screens {

// The main menu: six picture buttons that open the other screens, highlighted under the pointer.
class FrmMain : public ui::Screen {
 public:
  explicit FrmMain(ui::Program& program);
  // The screen as it loads (frmMain_layout.cpp).
  static const ui::ScreenDef& layout();
  void MouseMove() override;
  void leaveAsked(LeaveBy how) override;

 private:
  void imgButton_MouseMove(int16_t index);
  void imgButton_Click(int16_t index);
};

// The two picture screens: nothing but their picture, and the way back to the menu.
class PictureScreen : public ui::Screen {
 public:
  PictureScreen(ui::Program& program, const ui::ScreenDef& layout);
  void Form_Unload() override;
};

// The layouts of the two picture screens (picture_screens_layout.cpp).
const ui::ScreenDef& frmCopLayout();
const ui::ScreenDef& frmAboutLayout();

}  // namespace screens
