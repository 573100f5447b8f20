#pragma once

#include "ui/program.h"

namespace screens {

// The main menu: six picture buttons that open the other screens, highlighted under the pointer.
class FrmMain : public ui::Screen {
 public:
  explicit FrmMain(ui::Program& program);
  void MouseMove() override;

 private:
  void imgButton_MouseMove(int16_t index);
  void imgButton_Click(int16_t index);
};

// The two picture screens: nothing but their picture, and the way back to the menu.
class PictureScreen : public ui::Screen {
 public:
  PictureScreen(ui::Program& program, const QString& name);
  void Form_Unload() override;
};

}  // namespace screens
