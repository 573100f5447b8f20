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

// Esc never ends the program. The close button of full screen, a touch away for a whole class on a board, asks
// first; the window's own close box closes as always.
void FrmMain::leaveAsked(LeaveBy how) {
  if (how != LeaveBy::CloseButton) return;
  openPanel({.lines = {"Tarvelo kapatılsın mı?"}, .buttons = {"Evet", "Hayır"}, .enterButton = 1, .escapeButton = 1},
            [this](int button) {
              if (button == 0) Unload();
            });
}

PictureScreen::PictureScreen(ui::Program& program, const ui::ScreenDef& layout) : Screen(program, layout) {}

void PictureScreen::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace screens
