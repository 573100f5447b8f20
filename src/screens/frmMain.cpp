#include "screens/frmMain.h"

namespace screens {

namespace {
// Button i opens screen i.
const char* const kOpens[] = {nullptr, "frmStory", "frmCop", "frmYonerge", "frmOyun", "frmSkorlar", "frmAbout"};
}  // namespace

FrmMain::FrmMain(ui::Program& program) : Screen(program, ui::screenDefinition("frmMain")) {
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
  program().screen(kOpens[index]).Show();
}

PictureScreen::PictureScreen(ui::Program& program, const QString& name) : Screen(program, ui::screenDefinition(name)) {}

void PictureScreen::Form_Unload() { program().screen("frmMain").Show(); }

}  // namespace screens
