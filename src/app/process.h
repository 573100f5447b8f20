#pragma once

namespace app {

// Where a program of the game shows its screens.
enum class Display {
  Windows,  // the game itself and its benchmark: real windows, sound
  None,     // the scenario runner and the screenshot tool: no display at all
};

// Everything the process sets about itself, with its reason, in one place: called first in main(), before the
// application object (the environment variables are read when it opens its display and its media backend). A
// variable the user set is left as it is. `fullScreen`: the windows start in full screen.
void prepareProcess(Display display, bool fullScreen = false);

}  // namespace app
