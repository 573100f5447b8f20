#pragma once

#include "ui/program.h"

namespace scores {

// The best ten: rank captions, names and scores, filled once when the screen loads.
class FrmSkorlar : public ui::Screen {
 public:
  explicit FrmSkorlar(ui::Program& program);
  void Load() override;
  void Unload_() override;
};

// skorlariOku of the code module: refills the program's table from "skor.dat" in the program's folder.
void skorlariOku(ui::Program& program);

}  // namespace scores
