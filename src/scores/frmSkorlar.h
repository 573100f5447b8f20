#pragma once

#include "scores/mdlMain.h"
#include "ui/program.h"

namespace scores {

// The best ten: rank captions, names and scores, filled once when the screen loads.
class FrmSkorlar : public ui::Screen {
 public:
  FrmSkorlar(ui::Program& program, MdlMain& mdlMain);
  // The screen as it loads, before its Load event runs (frmSkorlar_layout.cpp).
  static const ui::ScreenDef& layout();
  void Load() override;
  void Form_Unload() override;

 private:
  MdlMain& mdlMain_;
};

}  // namespace scores
