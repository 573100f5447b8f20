#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "scores/mdlMain.h"
#include "ui/program.h"

namespace screens {

// One screen of the program: its name, its layout, how its object is made, and the menu button that opens it.
struct ScreenEntry {
  QString name;
  const ui::ScreenDef& (*layout)();
  std::unique_ptr<ui::Screen> (*make)(ui::Program& program, scores::MdlMain& mdlMain);
  int menuButton = 0;  // the index of the menu's imgButton that opens the screen; 0: none
};

// Every screen of the program, the main menu first: the screen the program shows when it starts.
const std::vector<ScreenEntry>& screenTable();
// The entry of that name, or null.
const ScreenEntry* findScreen(const QString& name);
// The entry of the screen that the menu's button `index` opens; std::out_of_range for none.
const ScreenEntry& openedBy(int index);

}  // namespace screens
