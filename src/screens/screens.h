#pragma once

#include <memory>

#include "ui/program.h"

namespace screens {

// Creates the screen object of the given name, with its code.
std::unique_ptr<ui::Screen> makeScreen(ui::Program& program, const QString& name);

}  // namespace screens
