#pragma once

namespace screens {

// The game's pictures and fonts: registers the pictures compiled into the program, the fonts their vector sources
// name, and the bundled stand-ins for the labels' "Comic Sans MS" and "Arial" where the system lacks those fonts.
// Called once the application object exists, before the first screen loads; later calls do nothing.
void installArt();

}  // namespace screens
