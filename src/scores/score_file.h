// "skor.dat": the ten records of the top-ten table as a Windows-1254 text file, one `"name",score` per line.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <chrono>
#include <cstdint>
#include <vector>

#include "score_table.h"

namespace scores {

// The score file is Windows-1254 whatever the system's locale. Every byte decodes to one character (the five
// bytes the code page leaves undefined decode to the C1 control of the same value), so decoding and encoding
// again gives back the same bytes.
QString decodeWindows1254(QByteArrayView bytes);
// Characters the code page cannot represent become '?'; a surrogate pair counts as one character.
QByteArray encodeWindows1254(QStringView text);

// One record of the file.
struct Record {
  QString name;
  int16_t score;
};

// How much of "skor.dat" is read: a file the program writes is at most about a kilobyte; what lies beyond this is
// ignored as a damaged tail would be, so that no file, however large, holds up the score screen.
inline constexpr qsizetype kMaxScoreFileBytes = qsizetype(64) * 1024;

// Parses the bytes of a score file into at most ten records, as skorlariOku reads them:
// - fields are separated by a comma or a line end (CR LF, a lone CR or a lone LF); two fields make a record,
//   the name then the score; the line end that closes a record is consumed with it;
// - spaces in front of a field are skipped; a field that begins with a double quote is the text up to the
// next
//   double quote (or the end of the file), anything between that quote and the next separator is dropped;
//   any other field runs to the next comma or line end, without its trailing spaces; a name longer than
//   kMaxNameLength characters is cut there;
// - the score is an optional minus sign followed by decimal digits, clamped to -32768..32767; an empty or
//   malformed score reads as 0, and so does a record cut short by the end of the file;
// - the end-of-file test comes after each record, so a file of at least one byte yields at least one record;
//   a 0-byte file yields none; records after the tenth are ignored.
std::vector<Record> parseScoreFile(QByteArrayView bytes);

// Refills the table from the file at `path`: record k goes to rank k; ranks past the last record keep what
// they held. A missing, empty or unreadable file (a folder in its place, say) reads as zero records; only the
// first kMaxScoreFileBytes of a larger one are read.
void skorlariOku(SkorTablosu& table, const QString& path);

// The records of `bytes` over `table`, as skorlariOku stores them: record k goes to rank k, ranks past the last
// record keep what they held.
void storeRecords(SkorTablosu& table, QByteArrayView bytes);

// A new result entered into the file as it is now: `bytes` read over `before` (storeRecords), then `name`
// (through sanitizeName) and `skor` inserted at the rank the score reaches there (rankFor). A rank of 0 means the
// score no longer reaches the top ten; the table is then the file as read.
struct Merged {
  SkorTablosu table;
  uint8_t rank = 0;
};
Merged mergeScore(const SkorTablosu& before, QByteArrayView bytes, const QString& name, int16_t skor);

// The bytes of the file at `path`, as skorlariOku sees them: at most the first kMaxScoreFileBytes; empty when the
// file is missing, unreadable or not a regular file (a link is followed to what it names).
QByteArray readScoreBytes(const QString& path);

// The ten records as the program writes them: `"name",score` CR LF for each rank in order, nothing after the
// score's comma for an empty cell, nothing after the tenth line end. Names go through sanitizeName first so
// that whatever is in the table reads back as one record.
QByteArray formatScoreFile(const SkorTablosu& table);

// Rewrites the file atomically: the new contents go to a new file in the same folder ("skor.dat.XXXXXX"), are
// flushed to disk and renamed over the old file, so at any instant the path holds either the old or the new file
// in full. A link at the path is replaced by the new file; what it pointed to is never written. Temporary files of
// earlier saves that were killed midway, older than kOldTemporary, are removed first. On failure the old file
// stays as it was, `error` (if given) gets the reason in Turkish, and the result is false.
bool writeScoreFile(const SkorTablosu& table, const QString& path, QString* error = nullptr);

// A temporary file of a save is written and renamed within a second; one this old was left by a save that was
// killed.
inline constexpr std::chrono::seconds kOldTemporary{60};

// Removes the temporary files that killed saves left beside the score file at `path` (those older than
// kOldTemporary; `now` is the current time). Returns how many went.
int removeOldTemporaries(const QString& path, const QDateTime& now);

}  // namespace scores
