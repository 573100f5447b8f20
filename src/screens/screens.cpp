#include "screens/screens.h"

#include "game/frmOyun.h"
#include "scores/frmSkorlar.h"
#include "screens/frmMain.h"
#include "screens/frmStory.h"
#include "screens/frmYonerge.h"

namespace screens {

std::unique_ptr<ui::Screen> Screens::make(ui::Program& program, const QString& name) {
  if (name == "frmMain") return std::make_unique<FrmMain>(program);
  if (name == "frmOyun") return std::make_unique<game::FrmOyun>(program, mdlMain);
  if (name == "frmStory") return std::make_unique<FrmStory>(program);
  if (name == "frmYonerge") return std::make_unique<FrmYonerge>(program);
  if (name == "frmSkorlar") return std::make_unique<scores::FrmSkorlar>(program, mdlMain);
  return std::make_unique<PictureScreen>(program, name);  // frmCop, frmAbout
}

ui::Program::ScreenFactory Screens::factory() {
  return [this](ui::Program& program, const QString& name) { return make(program, name); };
}

}  // namespace screens
