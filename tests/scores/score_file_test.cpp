// Reading, writing and the code page of "skor.dat", without a display.
#include "score_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

using namespace scores;

namespace {

// The macro is a string literal joined to "/" at compile time. A fixture that can't be opened is
// recorded as a failure naming it, but the helper still returns an empty array and the test goes
// on: gtest's ASSERT macros only work in functions returning void.
QByteArray fixture(const char* name) {
  QFile f(QStringLiteral(TARVELO_SCORES_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

// Opening with WriteOnly truncates, so the file ends up holding just these bytes whatever was
// there before. A failed ASSERT leaves this helper but not the test that called it. The bytes are
// flushed when f goes out of scope, so the file is complete once the call returns.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file that is missing or can't be opened gives the same empty array as a 0-byte file.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The table the program holds after four results have been entered into a fresh file.
SkorTablosu fourResults() {
  SkorTablosu t;
  const char* names[] = {"Deniz", "Ayşe Gül", "Çağrı, İpek", "Ömer"};
  const int16_t values[] = {5, 0, -3, -7};
  for (int i = 0; i < 4; ++i) {
    // Ranks count from 1, so entry 0 stays untouched. The 0 stored for rank 2 is a real score,
    // unlike the unset scores of ranks 5 to 10.
    t.ad[i + 1] = QString::fromUtf8(names[i]);
    t.skor[i + 1] = values[i];
  }
  return t;
}

// One string carries the number, order and content of the records, so a single comparison covers
// them all. The brackets and the bar make blank names visible: an empty record shows as "[|0]", a
// name of three spaces as "[   |3]".
std::string show(const std::vector<Record>& records) {
  std::string s;
  for (const Record& r : records) s += "[" + r.name.toStdString() + "|" + std::to_string(r.score) + "]";
  return s;
}

}  // namespace

TEST(ScoreFile, ParsesFieldsAsTheReaderDoes) {
  struct Case {
    const char* what;
    QByteArray bytes;
    std::string expected;
  };
  // A field ends at a comma or a line end alike, so in "a"\r\n5\r\n the 5 is the score of "a".
  // Inside quotes both are plain text: without a closing quote the name takes in everything up to
  // the end, and the score is 0. An empty file has no record, yet a bare line end makes one. A
  // score that isn't digits with at most a leading minus counts as 0, while one out of range stops
  // at the nearest int16_t limit: 32768 becomes 32767.
  const Case cases[] = {
      {"empty file", "", ""},
      {"one record, no line end", "\"a\",1", "[a|1]"},
      {"three records", "\"a\",1\r\n\"b\",-2\r\n\"c\",3\r\n", "[a|1][b|-2][c|3]"},
      {"empty score cell", "\"a\",\r\n\"\",\r\n", "[a|0][|0]"},
      {"comma and spaces inside quotes", "\" x, y \",4\r\n", "[ x, y |4]"},
      {"name of spaces", "\"   \",3\r\n", "[   |3]"},
      {"LF line ends", "\"a\",1\n\"b\",2\n", "[a|1][b|2]"},
      {"CR line ends", "\"a\",1\r\"b\",2\r", "[a|1][b|2]"},
      {"spaces in front of fields", "   \"a\",   7\r\n", "[a|7]"},
      {"unquoted fields", "Deniz  , 5 \r\n", "[Deniz|5]"},
      {"text after the closing quote", "\"a\"xyz,5\r\n", "[a|5]"},
      {"quoted score", "\"a\",\"12\"\r\n", "[a|12]"},
      {"just a line end", "\r\n", "[|0]"},
      {"name only, cut by the end", "\"Deniz\"", "[Deniz|0]"},
      {"name and comma, cut by the end", "\"Deniz\",", "[Deniz|0]"},
      {"no closing quote", "\"abc,5\r\n", "[abc,5\r\n|0]"},
      {"a line end ends the name field", "\"a\"\r\n5\r\n", "[a|5]"},
      {"blank line after the last record", "\"a\",1\r\n\r\n", "[a|1][|0]"},
      {"records separated by commas", "\"a\",1,\"b\",2\r\n", "[a|1][b|2]"},
      {"garbage score", "\"a\",12x\r\n", "[a|0]"},
      {"plus sign", "\"a\",+5\r\n", "[a|0]"},
      {"lone minus", "\"a\",-\r\n", "[a|0]"},
      {"double minus", "\"a\",--1\r\n", "[a|0]"},
      {"space inside the number", "\"a\",1 2\r\n", "[a|0]"},
      {"highest", "\"a\",32767\r\n", "[a|32767]"},
      {"lowest", "\"a\",-32768\r\n", "[a|-32768]"},
      {"just too high", "\"a\",32768\r\n", "[a|32767]"},
      {"just too low", "\"a\",-32769\r\n", "[a|-32768]"},
      {"huge", "\"a\",99999999999999999999999999\r\n", "[a|32767]"},
      {"huge negative", "\"a\",-99999999999999999999999999\r\n", "[a|-32768]"},
      {"leading zeros", "\"a\",-007\r\n", "[a|-7]"},
      {"Windows-1254 letters", "\"\xdd\xfe\xf0\xd0\xde\xfd\",1\r\n", "[İşğĞŞı|1]"},
      {"long quoted name cut", "\"" + QByteArray(150, 'x') + "\",7\r\n\"b\",2",
       "[" + std::string(100, 'x') + "|7][b|2]"},
      {"long unquoted name cut", QByteArray(101, '\xfe') + ",3", "[" + QString(100, u'ş').toStdString() + "|3]"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(parseScoreFile(c.bytes)), c.expected) << c.what;
}

// The limit shows in the twelve-record file, whose last result is the tenth. The program's own
// file also gives ten, because ranks without a result are written as lines too and read back as
// "[|0]".
TEST(ScoreFile, ReadsAtMostTenRecords) {
  const struct {
    const char* file;
    size_t count;
    std::string first, last;
  } cases[] = {
      {"three-records.dat", 3, "[Deniz|120]", "[Mert|-2]"},
      {"twelve-records.dat", 10, "[Oyuncu 1|120]", "[Oyuncu 10|30]"},
      {"program-written.dat", 10, "[Deniz|5]", "[|0]"},
  };
  for (const auto& c : cases) {
    const std::vector<Record> records = parseScoreFile(fixture(c.file));
    // This has to stop the test on a mismatch, since front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(records.size(), c.count) << c.file;
    EXPECT_EQ(show({records.front()}), c.first) << c.file;
    EXPECT_EQ(show({records.back()}), c.last) << c.file;
  }
  EXPECT_EQ(show(parseScoreFile(fixture("damaged.dat"))), "[Deniz|5][Ece|0][Ali\r\n|0]");
}

TEST(ScoreFile, FormatsExactlyAsTheProgramWrites) {
  EXPECT_EQ(formatScoreFile(fourResults()), fixture("program-written.dat"));
  // A rank without a result is still a line: an empty quoted name, the comma and no digits. The
  // file therefore has ten lines even for an unused table.
  EXPECT_EQ(formatScoreFile(SkorTablosu{}), QByteArray("\"\",\r\n").repeated(10));

  SkorTablosu t;
  // A double quote inside a name would close the field early, and the reader would keep just "Say
  // ". It is therefore written as an apostrophe, and CR and LF become one space each, which gives
  // the two spaces before "there".
  t.ad[10] = QStringLiteral("Say \"Hi\"\r\nthere");
  t.skor[10] = -32768;
  t.ad[1] = QString::fromUtf8("Zoë 中 😀 Ð");
  t.skor[1] = 32767;
  EXPECT_EQ(formatScoreFile(t), QByteArray("\"Zo\xeb ? ? ?\",32767\r\n") + QByteArray("\"\",\r\n").repeated(8) +
                                    "\"Say 'Hi'  there\",-32768\r\n");
}

TEST(ScoreFile, ProgramFileReadsBackAsWritten) {
  const SkorTablosu written = fourResults();
  const std::vector<Record> records = parseScoreFile(formatScoreFile(written));
  ASSERT_EQ(records.size(), 10u);
  // The records count from 0 and the ranks from 1. An unset score is written as an empty cell and
  // comes back as 0, so the expected value goes through scoreOrZero.
  for (int sira = 1; sira <= 10; ++sira) {
    EXPECT_EQ(records[sira - 1].name, written.ad[sira]) << sira;
    EXPECT_EQ(records[sira - 1].score, scoreOrZero(written.skor[sira])) << sira;
  }
}

TEST(ScoreFile, CodePageRoundTripsEveryByte) {
  QByteArray all(256, '\0');
  for (int b = 0; b < 256; ++b) all[b] = char(b);
  const QString text = decodeWindows1254(all);
  // One character per byte is what lets the checks below use a byte value as an index into the
  // text.
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(encodeWindows1254(text), all);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x9F], QChar(0x0178));
  // These six positions are where the code page has Turkish letters in place of the Latin-1 ones.
  // mid(0xDD, 2) takes 0xDD and 0xDE, and mid(0xFD, 2) takes 0xFD and 0xFE.
  EXPECT_EQ(text.mid(0xD0, 1) + text.mid(0xDD, 2) + text.mid(0xF0, 1) + text.mid(0xFD, 2), QString::fromUtf8("ĞİŞğış"));

  // The "a" after \xc7 is spelled \x61 because a hex escape takes in every hex digit that follows:
  // "\xc7a" would be read as one escape too large for a char.
  const struct {
    const char* utf8;
    QByteArray bytes;
  } cases[] = {
      {"Çağrı İpek Şule Ömür", "\xc7\x61\xf0r\xfd \xddpek \xdeule \xd6m\xfcr"},
      {"€‚ƒ„…†‡ˆ‰Š‹Œ‘’“”•–—˜™š›œŸ",
       "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x91\x92\x93\x94\x95\x96\x97"
       "\x98\x99\x9a\x9b\x9c\x9f"},
      {"ÐÝÞðýþ", "??????"},  // the Latin-1 letters whose places the Turkish ones took
      {"Ā中ж😀x", "????x"},   // one '?' per character, a surrogate pair included
  };
  for (const auto& c : cases) EXPECT_EQ(encodeWindows1254(QString::fromUtf8(c.utf8)), c.bytes) << c.utf8;
  EXPECT_EQ(encodeWindows1254(QString(QChar(0xD800))), "?");  // an unpaired surrogate
}

TEST(ScoreTable, SanitizesTypedNames) {
  // Each quote, CR or LF is replaced by exactly one character, so "a\r\nb" gets two spaces. Commas
  // stay, as they are harmless inside the quotes of the file, and blank or empty names are kept.
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"Deniz", "Deniz"},   {" ", " "}, {"\"Kral\"", "'Kral'"},       {"a\r\nb", "a  b"},
      {"a\rb\nc", "a b c"}, {"", ""},   {"İpek, \"2\"", "İpek, '2'"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitizeName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
  // A name is cut at 100 characters; a surrogate pair counts as one and is never split.
  const QString ninetyNine(99, u'ç');
  const QString emoji = QString::fromUtf8("😀");
  // The emoji takes two UTF-16 units, so ninetyNine + emoji has size 101 but counts as 100
  // characters and stays whole; just the "b" goes. In the last row the quote is the hundredth
  // character, so the emoji is dropped as a unit.
  const struct {
    QString typed, stored;
  } longNames[] = {
      {QString(100, u'Ş'), QString(100, u'Ş')},
      {QString(101, u'Ş'), QString(100, u'Ş')},
      {ninetyNine + emoji + u'b', ninetyNine + emoji},
      {ninetyNine + u'"' + emoji, ninetyNine + u'\''},
  };
  for (const auto& c : longNames) EXPECT_EQ(sanitizeName(c.typed), c.stored) << c.typed.size();
  EXPECT_EQ(scoreText(std::nullopt), QString());
  EXPECT_EQ(scoreText(int16_t(-7)), QStringLiteral("-7"));
  EXPECT_EQ(scoreOrZero(std::nullopt), 0);
}

TEST(ScoreFile, ReadKeepsRanksPastTheLastRecord) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));

  // The same table goes through every read below, so each step depends on what the earlier ones
  // left in it.
  SkorTablosu t;
  skorlariOku(t, path);  // missing: nothing changes
  for (int sira = 1; sira <= 10; ++sira) {
    EXPECT_TRUE(t.ad[sira].isEmpty());
    EXPECT_FALSE(t.skor[sira].has_value());
  }

  writeBytes(path, fixture("three-records.dat"));
  skorlariOku(t, path);  // first read of the run: ranks 4..10 stay empty
  EXPECT_EQ(t.ad[1], QStringLiteral("Deniz"));
  EXPECT_EQ(t.skor[3], int16_t(-2));
  EXPECT_TRUE(t.ad[4].isEmpty());
  EXPECT_FALSE(t.skor[4].has_value());
  EXPECT_EQ(formatScoreFile(t), fixture("three-records.dat") + QByteArray("\"\",\r\n").repeated(7));

  writeBytes(path, fixture("twelve-records.dat"));
  skorlariOku(t, path);
  EXPECT_EQ(t.ad[10], QStringLiteral("Oyuncu 10"));
  EXPECT_EQ(t.skor[10], int16_t(30));

  // The record has no line end and still counts. It fills rank 1 alone.
  writeBytes(path, "\"Yeni\",1");
  skorlariOku(t, path);  // later read: ranks 2..10 keep the values of the read before
  EXPECT_EQ(t.ad[1], QStringLiteral("Yeni"));
  EXPECT_EQ(t.ad[2], QStringLiteral("Oyuncu 2"));
  EXPECT_EQ(t.skor[10], int16_t(30));

  const SkorTablosu before = t;
  writeBytes(path, "");
  skorlariOku(t, path);  // 0-byte file
  // The file has to go first, because a folder can't be created under a name that is in use.
  QFile::remove(path);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("skor.dat")));
  skorlariOku(t, path);  // a folder in the file's place
  EXPECT_EQ(t.ad, before.ad);
  EXPECT_EQ(t.skor, before.skor);
}

// A damaged or foreign file of any size: only its first 64 KiB are read, a name in them is cut to 100 characters,
// the file itself is not touched by reading, and the next save replaces it with a whole file of the program.
TEST(ScoreFile, ReadsAtMost64KiBOfAnyFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));
  constexpr qint64 k100MB = 100LL * 1000 * 1000;
  const QByteArray records = "\"Ece\",30\r\n\"Can\",20\r\n";
  // In the second case the zero bytes after "Can" form an unquoted name that never meets a comma,
  // so it is cut to 100 characters and scores 0. In the third the closing quote comes after 70000
  // letters, past the 65536 bytes read, so neither the 5 nor "Son" is seen.
  const struct {
    const char* what;
    QByteArray start;  // the file is this, then (sparse) zero bytes up to 100 MB
    std::string read;
  } cases[] = {
      {"one line of 100 MB", QByteArray(1000, 'a'), "[" + std::string(100, 'a') + "|0]"},
      {"records, then a 100 MB tail", records, "[Ece|30][Can|20][" + std::string(100, '\0') + "|0]"},
      {"a record beyond 64 KiB is not read", "\"" + QByteArray(70000, 'b') + "\",5\r\n\"Son\",1\r\n",
       "[" + std::string(100, 'b') + "|0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path, c.start);
    {
      // Growing the file fills it with zero bytes, and max keeps the resize from cutting the
      // start. The inner block closes the file before its size is taken.
      QFile f(path);
      ASSERT_TRUE(f.resize(std::max<qint64>(k100MB, c.start.size())));
    }
    const qint64 size = QFileInfo(path).size();
    EXPECT_EQ(readScoreBytes(path).size(), kMaxScoreFileBytes);
    SkorTablosu t;
    skorlariOku(t, path);
    std::vector<Record> read;
    // The table started out empty, so the first unset score marks the end of what was read.
    for (int sira = 1; sira <= 10 && t.skor[sira]; ++sira) read.push_back({t.ad[sira], *t.skor[sira]});
    EXPECT_EQ(show(read), c.read);
    EXPECT_EQ(QFileInfo(path).size(), size) << "reading leaves the file as it is";

    ASSERT_TRUE(writeScoreFile(t, path));
    const QByteArray written = readBytes(path);
    EXPECT_EQ(written, formatScoreFile(t));
    EXPECT_EQ(parseScoreFile(written).size(), 10u);
  }
}

TEST(ScoreFile, WriteThenReadGivesTheSameTable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("skor.dat"));

  const SkorTablosu written = fourResults();
  QString error;
  ASSERT_TRUE(writeScoreFile(written, path, &error)) << error.toStdString();  // creates a missing file
  EXPECT_EQ(readBytes(path), fixture("program-written.dat"));

  SkorTablosu read;
  // This old name must disappear: the file has a line for all ten ranks, so the read overwrites
  // rank 7 with an empty name.
  read.ad[7] = QStringLiteral("eski");
  skorlariOku(read, path);
  for (int sira = 1; sira <= 10; ++sira) {
    EXPECT_EQ(read.ad[sira], written.ad[sira]) << sira;
    EXPECT_EQ(read.skor[sira], scoreOrZero(written.skor[sira])) << sira;  // empty cells come back as 0
  }

  SkorTablosu next = read;
  next.ad[1] = QStringLiteral("Zeynep");
  next.skor[1] = 9;
  ASSERT_TRUE(writeScoreFile(next, path, &error)) << error.toStdString();  // replaces an existing file
  EXPECT_EQ(readBytes(path), formatScoreFile(next));
  // Hidden entries are listed too, so a leftover whose name starts with a dot would also be found.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{QStringLiteral("skor.dat")});  // no temporary file left behind
}
