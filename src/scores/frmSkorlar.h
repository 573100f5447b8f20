#pragma once

#include "scores/mdlMain.h"
#include "ui/program.h"

namespace scores {

// The best ten: rank captions, names and scores, filled once when the screen loads.
class FrmSkorlar : public ui::Screen {
 public:
  FrmSkorlar(ui::Program& program, MdlMain& mdlMain);
  void Load() override;
  void Form_Unload() override;

 private:
  MdlMain& mdlMain_;
};

}  // namespace scores
