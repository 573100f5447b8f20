// The top-ten entry at the end of a game.
#pragma once

#include "scores/mdlMain.h"
#include "ui/screen.h"

namespace scores {

// Offers the score of the game that has just ended a place in "skor.dat": congratulates the player with the rank
// it reaches, asks for a name and saves it, then unloads `game` (the game screen) and shows the score screen.
// Nothing happens when the score does not reach the top ten. It sounds the end of the game: a fanfare before the
// congratulation, or else the end's own sound.
void ilkOnKontrol(ui::Screen& game, MdlMain& mdlMain);

// The sounds of the end of a game, in the program's folder.
inline const char* const kIlkOnSesi = "\\ilkon.wav";
inline const char* const kOyunBittiSesi = "\\bitti.wav";

}  // namespace scores
