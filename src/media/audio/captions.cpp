#include "captions.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace media {

namespace {

constexpr qint64 kLongestFile = 1 << 20;  // a caption file of a minute's narration has a few kilobytes

// Reads a timestamp at `at` ("mm:ss.ttt" or "hh:mm:ss.ttt", hours of any number of digits) and moves past it.
std::optional<std::int64_t> timestamp(const QString& s, qsizetype& at) {
  std::int64_t fields[3] = {0, 0, 0};
  int count = 0;
  int digits = 0;
  qsizetype i = at;
  for (;; ++i) {
    if (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
      if (++digits > 9) return std::nullopt;  // no narration lasts that long
      fields[count] = fields[count] * 10 + (s[i].unicode() - '0');
    } else if (i < s.size() && s[i] == ':' && count < 2 && digits > 0) {
      ++count;
      digits = 0;
    } else {
      break;
    }
  }
  if (count == 0 || digits != 2 || i >= s.size() || s[i] != '.') return std::nullopt;
  std::int64_t ms = 0;
  int fraction = 0;
  for (++i; i < s.size() && s[i].isDigit() && s[i].unicode() < 128 && fraction < 3; ++i, ++fraction)
    ms = ms * 10 + (s[i].unicode() - '0');
  if (fraction != 3 || (i < s.size() && s[i].isDigit())) return std::nullopt;
  const std::int64_t hours = count == 2 ? fields[0] : 0;
  const std::int64_t minutes = fields[count - 1];
  const std::int64_t seconds = fields[count];
  if (minutes > 59 || seconds > 59) return std::nullopt;
  at = i;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

void skipBlanks(const QString& s, qsizetype& at) {
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
}

// "start --> end [settings]"; the settings are passed over.
bool timing(const QString& line, std::int64_t& start, std::int64_t& end) {
  qsizetype at = 0;
  skipBlanks(line, at);
  const auto a = timestamp(line, at);
  if (!a) return false;
  skipBlanks(line, at);
  if (!line.mid(at, 3).startsWith(QLatin1String("-->"))) return false;
  at += 3;
  skipBlanks(line, at);
  const auto b = timestamp(line, at);
  if (!b || (at < line.size() && line[at] != ' ' && line[at] != '\t')) return false;
  start = *a;
  end = *b;
  return true;
}

// A cue's text as the band shows it: tags (<i>, <c.name>, <v Speaker>, <00:01.000>) taken out, the character
// references of the format resolved.
QString plainText(const QString& raw) {
  static const std::pair<QLatin1String, QChar> kReferences[] = {
      {QLatin1String("&amp;"), QChar('&')},    {QLatin1String("&lt;"), QChar('<')},
      {QLatin1String("&gt;"), QChar('>')},     {QLatin1String("&nbsp;"), QChar(0xa0)},
      {QLatin1String("&lrm;"), QChar(0x200e)}, {QLatin1String("&rlm;"), QChar(0x200f)},
      {QLatin1String("&quot;"), QChar('"')},   {QLatin1String("&apos;"), QChar('\'')},
  };
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size();) {
    if (raw[i] == '<') {
      const qsizetype close = raw.indexOf('>', i);
      if (close < 0) break;  // an unclosed tag runs to the end of the text
      i = close + 1;
      continue;
    }
    if (raw[i] == '&') {
      bool known = false;
      for (const auto& [name, ch] : kReferences) {
        if (QStringView(raw).mid(i).startsWith(name)) {
          out += ch;
          i += name.size();
          known = true;
          break;
        }
      }
      if (known) continue;
    }
    out += raw[i++];
  }
  return out.trimmed();
}

}  // namespace

CaptionTrack CaptionTrack::fromWebVtt(const QByteArray& bytes) {
  CaptionTrack track;
  QString text = QString::fromUtf8(bytes);
  if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace('\r', '\n');
  text.replace(QChar(0), QChar(0xfffd));
  const QStringList lines = text.split('\n');
  // The signature: "WEBVTT" alone, or followed by a space or a tab and anything.
  const QString& first = lines.first();
  if (!first.startsWith(QLatin1String("WEBVTT")) || (first.size() > 6 && first[6] != ' ' && first[6] != '\t'))
    return track;

  qsizetype i = 1;
  while (i < lines.size() && !lines[i].isEmpty()) ++i;  // the header's other lines
  while (i < lines.size()) {
    if (lines[i].isEmpty()) {
      ++i;
      continue;
    }
    // A block: up to the next blank line. A cue has its timing on its first line, or on its second after an
    // identifier; NOTE, STYLE and REGION blocks and anything unreadable are passed over whole.
    const qsizetype begin = i;
    while (i < lines.size() && !lines[i].isEmpty()) ++i;
    qsizetype timingLine = begin;
    if (!lines[begin].contains(QLatin1String("-->"))) timingLine = begin + 1;
    Cue cue;
    if (timingLine >= i || !timing(lines[timingLine], cue.startMs, cue.endMs) || cue.endMs <= cue.startMs) continue;
    cue.text = plainText(lines.mid(timingLine + 1, i - timingLine - 1).join('\n'));
    if (!cue.text.isEmpty()) track.cues_.push_back(std::move(cue));
  }
  std::stable_sort(track.cues_.begin(), track.cues_.end(),
                   [](const Cue& a, const Cue& b) { return a.startMs < b.startMs; });
  return track;
}

CaptionTrack CaptionTrack::read(const QString& path) {
  QFile f(path);
  const qint64 size = f.size();
  if (size > kLongestFile || !f.open(QIODevice::ReadOnly)) return {};
  // Qt sets aside as many bytes as it is asked for before it reads: the file's size, not the limit.
  return fromWebVtt(f.read(size));
}

QString CaptionTrack::pathFor(const QString& clipPath) {
  const QFileInfo info(clipPath);
  const QString base = info.suffix().isEmpty() ? clipPath : clipPath.left(clipPath.size() - info.suffix().size() - 1);
  return base + QStringLiteral(".vtt");
}

const CaptionTrack::Cue* CaptionTrack::at(std::int64_t ms) const {
  const Cue* shown = nullptr;
  for (const Cue& c : cues_) {
    if (c.startMs > ms) break;
    if (ms < c.endMs) shown = &c;
  }
  return shown;
}

std::int64_t CaptionTrack::nextChange(std::int64_t ms) const {
  std::int64_t next = -1;
  auto consider = [&](std::int64_t t) {
    if (t > ms && (next < 0 || t < next)) next = t;
  };
  for (const Cue& c : cues_) {
    consider(c.startMs);
    consider(c.endMs);
  }
  return next;
}

}  // namespace media
