// The code module mdlMain: the program-wide data that the game and the score screens share.
#pragma once

#include <QString>
#include <cstdint>

#include "score_table.h"

namespace scores {

// Lives from the program's start to its end. The game screen sets Skor; the top-ten entry reads it and enters it
// into SkorTablosu; the score screen shows SkorTablosu.
struct MdlMain {
  int16_t Skor = 0;                   // the score of the current game
  scores::SkorTablosu SkorTablosu{};  // the top ten, refilled from "skor.dat" whenever it is needed

  // Refills SkorTablosu from the score file at `scoreFile`: ranks past the file's last record keep what they held;
  // a missing or unreadable file reads as no records.
  void skorlariOku(const QString& scoreFile);
};

}  // namespace scores
