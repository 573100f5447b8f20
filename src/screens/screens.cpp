/*
 * Turns a screen name into its object through the registry's table, passing the one shared mdlMain
 * to the maker.
 */
#include "screens/screens.h"

#include <stdexcept>

#include "screens/registry.h"

namespace screens {

std::unique_ptr<ui::Screen> Screens::make(ui::Program& program, const QString& name) {
  const ScreenEntry* entry = findScreen(name);
  if (!entry) throw std::out_of_range("no screen " + name.toStdString());
  return entry->make(program, mdlMain);
}

ui::Program::ScreenFactory Screens::factory() {
  // The lambda holds a bare pointer to this object, so it must not be called after its end.
  return {.make = [this](ui::Program& program, const QString& name) { return make(program, name); },
          .first = screenTable().front().name};
}

}  // namespace screens
