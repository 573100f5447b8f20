/*
 * Reads a movie source line by line in one pass and turns it into the bytes of a movie. run splits
 * a line into words and hands them to statement, which picks the handler; a handler with a body
 * calls block, which moves the shared lineNo_ on to the body's "end". Definitions gather in tags_
 * and the main timeline's frames in mainTags_, joined at the very end. Names are looked up as they
 * are met, so a part must stand above the lines that use it. Errors are thrown as SourceError and
 * become text in compile.
 */
#include "compiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "compiler_internal.h"
#include "svgimport.h"
#include "swfwriter.h"

namespace swfc {

namespace detail {

void raise(int line, const QString& message) { throw SourceError{line, message}; }

QStringList tokenize(const QString& line, int lineNo) {
  QStringList out;
  qsizetype i = 0;
  const qsizetype n = line.size();
  while (i < n) {
    while (i < n && line[i].isSpace()) ++i;
    if (i >= n) break;
    if (line[i] == u'#' && (i + 1 >= n || line[i + 1].isSpace())) break;
    if (line[i] == u'"') {
      const qsizetype end = line.indexOf(u'"', i + 1);
      if (end < 0) raise(lineNo, "unterminated quoted text");
      // The quotes stay on the word, so isQuoted can later tell quoted text from a bare word: "a
      // b" comes out as one word of five characters.
      out << line.mid(i, end - i + 1);
      i = end + 1;
      continue;
    }
    const qsizetype start = i;
    while (i < n && !line[i].isSpace()) ++i;
    out << line.mid(start, i - start);
  }
  return out;
}

// The length test keeps a lone quote mark from counting as both the opening and the closing one.
bool isQuoted(const QString& w) { return w.size() >= 2 && w.startsWith(u'"') && w.endsWith(u'"'); }
QString unquote(const QString& w) { return isQuoted(w) ? w.mid(1, w.size() - 2) : w; }

QByteArray Compiler::run(const QString& source) {
  lines_ = source.split(u'\n');
  for (lineNo_ = 1; lineNo_ <= lines_.size(); ++lineNo_) {
    const QStringList w = tokenize(lines_[lineNo_ - 1], lineNo_);
    if (w.isEmpty()) continue;
    statement(w);
    // Handlers set lineNo_ back to body lines so that errors name them. Without this jump the body
    // would be read again as statements.
    if (blockEnd_ > 0) lineNo_ = blockEnd_;  // carry on after the block's "end"
    // A value left over from an earlier block would send the next one-line statement back to that
    // block's end, and the loop would repeat for ever.
    blockEnd_ = 0;
  }
  if (!sawMovie_) raise(1, "the source needs a 'movie WIDTH HEIGHT' line");
  if (!sawTimeline_) raise(static_cast<int>(lines_.size()), "the source needs a 'timeline' block");
  // Definitions go ahead of the frames that place them, even for a clip written below the timeline
  // block.
  return finishMovie(tags_ + mainTags_, width_, height_, rate_, static_cast<uint16_t>(mainFrames_),
                     options_.compress.value_or(compress_));
}

double Compiler::number(const QString& w) {
  bool ok = false;
  const double v = w.toDouble(&ok);
  if (!ok || !std::isfinite(v)) raise(lineNo_, QStringLiteral("'%1' is not a number").arg(w));
  return v;
}
int Compiler::integer(const QString& w) {
  bool ok = false;
  const int v = w.toInt(&ok);
  if (!ok) raise(lineNo_, QStringLiteral("'%1' is not a whole number").arg(w));
  return v;
}
// Lets handlers read words by index without checking the length first. The result refers into w,
// so the list must outlive it.
const QString& Compiler::word(const QStringList& w, qsizetype i, const char* what) {
  if (i >= w.size()) raise(lineNo_, QStringLiteral("missing %1").arg(what));
  return w[i];
}
QColor Compiler::color(const QString& w) {
  QColor c;
  if (!parseColor(w, c)) raise(lineNo_, QStringLiteral("'%1' is not a colour").arg(w));
  return c;
}
QString Compiler::resolvePath(const QString& file) const {
  return QFileInfo(file).isAbsolute() ? file : QDir(options_.baseDir).filePath(file);
}

// Collects the lines of a block up to its "end".
std::vector<std::pair<int, QStringList>> Compiler::block() {
  std::vector<std::pair<int, QStringList>> body;
  const int start = lineNo_;
  for (++lineNo_; lineNo_ <= lines_.size(); ++lineNo_) {
    QStringList w = tokenize(lines_[lineNo_ - 1], lineNo_);
    if (w.isEmpty()) continue;
    // Blocks do not nest: the first line that starts with "end" closes the block.
    if (w[0] == "end") {
      blockEnd_ = lineNo_;
      return body;
    }
    body.emplace_back(lineNo_, std::move(w));
  }
  // lineNo_ has run past the last line by now, so the error names the line that opened the block.
  raise(start, "block without 'end'");
}

void Compiler::statement(const QStringList& w) {
  const QString& kw = w[0];
  if (kw == "movie") {
    movie(w);
  } else if (kw == "gradient") {
    gradient(w);
  } else if (kw == "part") {
    part(w);
  } else if (kw == "pose") {
    if (w.size() != 2) raise(lineNo_, "usage: pose NAME ... end");
    std::vector<PoseEntry> entries;
    // The words are kept as written and checked when a timeline uses the pose, so the line number
    // is kept for those errors.
    for (auto& [ln, bw] : block()) entries.push_back({bw[0], bw.mid(1), ln});
    poses_[w[1]] = std::move(entries);
  } else if (kw == "clip" || kw == "timeline") {
    timeline(w);
  } else {
    raise(lineNo_, QStringLiteral("unknown statement '%1'").arg(kw));
  }
}

void Compiler::movie(const QStringList& w) {
  if (sawMovie_) raise(lineNo_, "a second 'movie' line");
  sawMovie_ = true;
  width_ = integer(word(w, 1, "width"));
  height_ = integer(word(w, 2, "height"));
  if (width_ <= 0 || height_ <= 0 || width_ > 4000 || height_ > 4000) raise(lineNo_, "movie size out of range");
  for (qsizetype i = 3; i < w.size(); ++i) {
    if (w[i] == "rate") {
      rate_ = number(word(w, ++i, "frame rate"));
      if (rate_ <= 0 || rate_ > 120) raise(lineNo_, "frame rate out of range");
    } else if (w[i] == "background") {
      const QColor c = color(word(w, ++i, "colour"));
      BitWriter b;
      b.u8(c.red());
      b.u8(c.green());
      b.u8(c.blue());
      writeTag(tags_, kSetBackgroundColor, b.data());
    } else if (w[i] == "compress") {
      compress_ = true;
    } else if (w[i] == "plain") {
      compress_ = false;
    } else {
      raise(lineNo_, QStringLiteral("unknown movie setting '%1'").arg(w[i]));
    }
  }
}

}  // namespace detail

bool compile(const QString& source, const CompileOptions& options, QByteArray& swf, QString* error) {
  try {
    detail::Compiler c(options);
    swf = c.run(source);
    return true;
  } catch (const detail::SourceError& e) {
    if (error) *error = QStringLiteral("line %1: %2").arg(e.line).arg(e.message);
    return false;
  }
}

bool compileFile(const QString& path, const CompileOptions& options, QByteArray& swf, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot open %1: %2").arg(path, f.errorString());
    return false;
  }
  CompileOptions o = options;
  if (o.baseDir.isEmpty()) o.baseDir = QFileInfo(path).absolutePath();
  if (!compile(QString::fromUtf8(f.readAll()), o, swf, error)) {
    if (error) *error = QStringLiteral("%1:%2").arg(path, error->startsWith("line ") ? error->mid(5) : *error);
    return false;
  }
  return true;
}

}  // namespace swfc
