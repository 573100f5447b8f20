#include "screens/frmMain.h"

#include "screens/registry.h"

namespace screens {

FrmMain::FrmMain(ui::Program& program) : Screen(program, layout()) {
  on("imgButton").MouseMove = [this](int16_t i) { imgButton_MouseMove(i); };
  on("imgButton").Click = [this](int16_t i) { imgButton_Click(i); };
}

void FrmMain::imgButton_MouseMove(int16_t index) {
  control("imgButton", index).setPicture(get<ui::ImageList>("imlIsaret").ListImages(index));
}

void FrmMain::MouseMove() {
  const auto& normal = get<ui::ImageList>("imlNormal");
  for (uint8_t i = 1; i <= 6; ++i) control("imgButton", i).setPicture(normal.ListImages(i));
}

void FrmMain::imgButton_Click(int16_t index) {
  Unload();
  program().screen(openedBy(index).name).Show();
}

PictureScreen::PictureScreen(ui::Program& program, const ui::ScreenDef& layout) : Screen(program, layout) {}

void PictureScreen::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace screens
