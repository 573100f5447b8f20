/*
 * Parses small WebVTT texts into caption tracks and compares their cues with the expected ones,
 * then asks a track what it shows at chosen moments. The first test flattens each track through
 * summary(), so one string per cue checks times, text and order together. The last tests cover the
 * path of a caption file and the real narration files, whose cues are held against the onsets
 * noted in the same file and the length of the MP3 beside it.
 */
#include "captions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "mp3_length.h"

namespace {

using media::CaptionTrack;

struct Case {
  const char* what;
  QByteArray bytes;
  // Empty when the bytes must give no cue at all.
  QStringList cues;  // "start-end text", times in ms
};

// Keeps the order the track holds its cues in. The text is filled in last, so a %1 inside a cue
// cannot be taken for a place to fill.
QStringList summary(const CaptionTrack& t) {
  QStringList out;
  for (const auto& c : t.cues()) out << QStringLiteral("%1-%2 %3").arg(c.startMs).arg(c.endMs).arg(c.text);
  return out;
}

TEST(CaptionTrack, ReadsCueTimesAndTextAndPassesOverTheRest) {
  // Times add up to milliseconds: 01:02:03.004 is 3600000 + 120000 + 3000 + 4 = 3723004. The NUL
  // case gives its length, 36, because a QByteArray made from a plain C string would end at the
  // NUL and lose the b.
  const Case cases[] = {
      {"one cue", "WEBVTT\n\n00:01.000 --> 00:02.500\nMerhaba\n", {"1000-2500 Merhaba"}},
      {"identifier, hours, settings",
       "WEBVTT\n\n7\n01:02:03.004 --> 01:02:04.000 line:90% align:center\nx\n",
       {"3723004-3724000 x"}},
      {"byte order mark, CR LF", "\xEF\xBB\xBFWEBVTT\r\n\r\n00:00.500 --> 00:01.000\r\nçöp\r\n", {"500-1000 çöp"}},
      {"lines kept, tags out, references in",
       "WEBVTT\n\n00:00.000 --> 00:01.000\n<v Dede>a <i>b</i></v>\n&lt;c&gt; &amp; d\n",
       {"0-1000 a b\n<c> & d"}},
      {"header, notes, style and region passed over",
       "WEBVTT - başlık\nKind: captions\n\nNOTE 00:00.000 --> 00:09.000\n\nSTYLE\n::cue { color: red }\n\n"
       "REGION\nid:r\n\n00:02.000 --> 00:03.000\nok\n",
       {"2000-3000 ok"}},
      {"cues put in order of start",
       "WEBVTT\n\n00:05.000 --> 00:06.000\nb\n\n00:01.000 --> 00:02.000\na\n",
       {"1000-2000 a", "5000-6000 b"}},
      {"a cue that ends before it starts, or has no text, is left out",
       "WEBVTT\n\n00:05.000 --> 00:04.000\nback\n\n00:05.000 --> 00:05.000\nnone\n\n00:06.000 --> 00:07.000\n\n"
       "00:08.000 --> 00:09.000\nkept\n",
       {"8000-9000 kept"}},
      {"unreadable times leave their cue out",
       "WEBVTT\n\n00:0x.000 --> 00:06.000\na\n\n00:61.000 --> 01:02.000\nb\n\n0:01.000 --> 0:02.00\nc\n\n"
       "00:01.000 -> 00:02.000\nd\n\n00:01.000 --> 00:02.000x\ne\n\n00:03.000 --> 00:04.000\nf\n",
       {"3000-4000 f"}},
      {"no signature", "00:01.000 --> 00:02.000\nx\n", {}},
      {"signature run on", "WEBVTTX\n\n00:01.000 --> 00:02.000\nx\n", {}},
      {"an unclosed tag ends the text", "WEBVTT\n\n00:01.000 --> 00:02.000\nab <i cd\n", {"1000-2000 ab"}},
      {"nothing", "", {}},
      {"a NUL in the text", QByteArray("WEBVTT\n\n00:01.000 --> 00:02.000\na\0b\n", 36), {"1000-2000 a\uFFFDb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(summary(CaptionTrack::fromWebVtt(c.bytes)), c.cues) << c.what;
}

TEST(CaptionTrack, ShowsTheCueOfEachMomentAndKnowsTheNextChange) {
  const auto t = CaptionTrack::fromWebVtt(
      "WEBVTT\n\n00:01.000 --> 00:03.000\nbir\n\n00:02.000 --> 00:02.500\niki\n\n00:04.000 --> 00:05.000\nüç\n");
  struct At {
    std::int64_t ms;
    const char* shown;  // null: nothing
    std::int64_t next;
  };
  // A cue holds from its start up to, but not including, its end, and the later start wins while
  // two overlap: at 2000 iki covers bir, and at 2500 bir comes back until 3000. After the last end
  // the next change is -1.
  for (const At& a : {At{0, nullptr, 1000}, At{999, nullptr, 1000}, At{1000, "bir", 2000}, At{2000, "iki", 2500},
                      At{2499, "iki", 2500}, At{2500, "bir", 3000}, At{3000, nullptr, 4000}, At{4500, "üç", 5000},
                      At{5000, nullptr, -1}}) {
    const auto* cue = t.at(a.ms);
    EXPECT_EQ(cue ? cue->text : QString(), a.shown ? QString::fromUtf8(a.shown) : QString()) << a.ms;
    EXPECT_EQ(t.nextChange(a.ms), a.next) << a.ms;
  }
}

TEST(CaptionTrack, LiesBesideItsClipAndIsEmptyWithoutOne) {
  EXPECT_EQ(CaptionTrack::pathFor("/opt/tarvelo/dede1.mp3"), "/opt/tarvelo/dede1.vtt");
  // The dot in the folder name starts no extension, so .vtt is added to the whole name.
  EXPECT_EQ(CaptionTrack::pathFor("/opt/tar.velo/kiz"), "/opt/tar.velo/kiz.vtt");
  EXPECT_TRUE(CaptionTrack::read("/nonexistent/dede1.vtt").empty());
  EXPECT_TRUE(CaptionTrack::read(QDir::tempPath()).empty());  // a folder
}

// Every narration clip's cues begin where its speech does: make-clips.sh writes the speech onsets it found in the
// joined clip into a note of the caption file, and each cue must start within 0.3 s of one of them. The last cue
// ends before the clip does.
TEST(CaptionTrack, NarrationCuesKeepToTheirClips) {
  const QDir dir(QStringLiteral(TARVELO_NARRATION_DIR));
  for (const char* name : {"dede1", "cocuk1", "dede2", "cocuk2", "kiz"}) {
    QFile f(dir.filePath(QStringLiteral("%1.vtt").arg(name)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    // Used twice: the parser passes over notes, so the onsets have to be read from the raw text.
    const QByteArray bytes = f.readAll();
    const auto track = CaptionTrack::fromWebVtt(bytes);
    ASSERT_GE(track.cues().size(), 4u) << name;
    const auto found = QRegularExpression(QStringLiteral("Speech onsets found in the clip \\(s\\): ([0-9. ]+)"))
                           .match(QString::fromUtf8(bytes));
    ASSERT_TRUE(found.hasMatch()) << name;
    std::vector<std::int64_t> onsets;
    for (const QString& s : found.captured(1).split(' ', Qt::SkipEmptyParts))
      onsets.push_back(qRound64(s.toDouble() * 1000));
    for (const auto& cue : track.cues()) {
      // If the note held no number, this stays at its maximum and the check below fails.
      std::int64_t nearest = INT64_MAX;
      for (std::int64_t o : onsets) nearest = std::min(nearest, std::abs(o - cue.startMs));
      EXPECT_LE(nearest, 300) << name << ": " << cue.text.toStdString();
      EXPECT_LE(cue.text.size(), 90) << name << ": more than two lines of the band: " << cue.text.toStdString();
    }
    // An unreadable clip gives -1, which fails the comparison too.
    const std::int64_t length = media::mp3LengthMs(dir.filePath(QStringLiteral("%1.mp3").arg(name)));
    EXPECT_LT(track.cues().back().endMs, length) << name;
  }
}

}  // namespace
