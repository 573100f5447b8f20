#pragma once

#include <memory>

#include "scores/mdlMain.h"
#include "ui/program.h"

namespace screens {

// Start-up: makes the program's screens, each with its code, and owns the code module mdlMain that the game and
// score screens share. It must outlive the program it makes screens for.
class Screens {
 public:
  Screens() = default;
  Screens(const Screens&) = delete;
  Screens& operator=(const Screens&) = delete;

  // The screen object of the given name.
  std::unique_ptr<ui::Screen> make(ui::Program& program, const QString& name);
  // make() as the program's screen factory.
  ui::Program::ScreenFactory factory();

  scores::MdlMain mdlMain;
};

}  // namespace screens
