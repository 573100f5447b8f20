// The program-wide top-ten table SkorTablosu and the small rules that go with its cells.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace scores {

// Ranks 1..10; index 0 is never used so that the rank is the index.
inline constexpr int kIlkSira = 1;
inline constexpr int kSonSira = 10;

// The top-ten table: a name column and a score column of variant cells. A cell is empty until the first read
// or insertion that reaches its rank; the table is never cleared during a run.
struct SkorTablosu {
  std::array<QString, 11> ad;                   // name column
  std::array<std::optional<int16_t>, 11> skor;  // score column; nullopt = empty cell
};

// An empty score cell counts as 0 when it is compared with a number.
inline int16_t scoreOrZero(const std::optional<int16_t>& cell) { return cell.value_or(0); }

// A score cell as it is shown: plain decimal with a minus sign when negative, the empty text for an empty
// cell.
inline QString scoreText(const std::optional<int16_t>& cell) { return cell ? QString::number(*cell) : QString(); }

// The rank a score reaches: the first rank, from the top, whose score is strictly lower (an empty cell counting as
// 0), so that an equal score goes below the ones already there; 0 when no rank qualifies.
uint8_t rankFor(const SkorTablosu& table, int16_t skor);

// Makes room at `rank` (1..10): ranks rank..9 move down one, the tenth entry is lost, and `skor` goes into the
// score cell at `rank`; the name cell at `rank` keeps what it held until the name is known.
void makeRoom(SkorTablosu& table, uint8_t rank, int16_t skor);

// The longest name the table holds, in characters: three times what the score screen's name column shows before
// it reaches the scores, and small enough that ten names of this length fill a small part of the score file's read
// limit (kMaxScoreFileBytes), so that every file the program writes is read back whole.
inline constexpr qsizetype kMaxNameLength = 100;

// What a typed name becomes before it is stored: each double quote becomes an apostrophe (a quote would end
// the name early when the file is read back), each CR or LF a space (a line end would split the record), and
// a name longer than kMaxNameLength is cut there (never between the two halves of a surrogate pair).
// Nothing is trimmed; a name made of spaces stays as it is.
QString sanitizeName(const QString& typed);

// `name` cut to kMaxNameLength characters, a surrogate pair counting as one.
QString cutName(const QString& name);

}  // namespace scores
