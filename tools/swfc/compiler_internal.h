// The compiler's state while it reads a movie source, and the pieces of the source it keeps. Its parts live in files of
// their own: compiler.cpp reads the statements and their words, compiler_art.cpp the gradients, parts and figures,
// compiler_timeline.cpp the timelines and clips, their layers, keys and poses, and writes their frames.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

#include "art.h"
#include "compiler.h"

namespace swfc::detail {

struct SourceError {
  int line;
  QString message;
};

[[noreturn]] void raise(int line, const QString& message);

// Splits a line into words; "quoted text" is one word, and '#' followed by a space (or at
// the start of a line) begins a comment, so colours like #ff8800 stay words.
QStringList tokenize(const QString& line, int lineNo);

bool isQuoted(const QString& w);
QString unquote(const QString& w);

enum class Ease { Linear, Ease, EaseIn, EaseOut, Step };

// The keys of one animated value of a layer.
struct Channel {
  struct Key {
    int frame;
    double a, b;   // one or two values
    QString part;  // "show" keys
    Ease ease;
  };
  std::vector<Key> keys;  // sorted by frame

  struct Values {
    double a, b;
  };

  void add(const Key& k);
  // Values at a frame: held before the first key and after the last; left alone when there is no key. Returns the
  // key in force, nullptr when there is none.
  const Key* at(int frame, Values& v) const;
};

struct Layer {
  QString name;
  QString character;
  QPointF at, pivot;
  int from = 0, to = INT32_MAX;
  Channel move, rotate, scale, alpha, show;
  int line = 0;
};

struct TimelineSource {
  QString name;
  int frames = 1;
  std::vector<Layer> layers;
  int line = 0;
};

struct PoseEntry {
  QString layer;
  QStringList words;  // channel words, as on a key line
  int line;
};

struct Character {
  uint16_t id;
  bool isClip;
};

class Compiler {
 public:
  explicit Compiler(const CompileOptions& o) : options_(o) {}

  QByteArray run(const QString& source);

 private:
  const CompileOptions& options_;
  QStringList lines_;  // of the source
  int lineNo_ = 0;
  int blockEnd_ = 0;
  bool sawMovie_ = false, sawTimeline_ = false, compress_ = true;
  int width_ = 0, height_ = 0;
  double rate_ = 12;
  int mainFrames_ = 1;
  QByteArray tags_, mainTags_;
  QHash<QString, GradientPaint> gradients_;
  QHash<QString, Character> characters_;
  QHash<QString, std::vector<PoseEntry>> poses_;
  uint16_t nextId_ = 1;

  // Words and blocks (compiler.cpp).
  double number(const QString& w);
  int integer(const QString& w);
  const QString& word(const QStringList& w, qsizetype i, const char* what);
  QColor color(const QString& w);
  QString resolvePath(const QString& file) const;
  std::vector<std::pair<int, QStringList>> block();

  // Statements (compiler.cpp).
  void statement(const QStringList& w);
  void movie(const QStringList& w);

  // What draws (compiler_art.cpp).
  void gradient(const QStringList& w);
  Paint paint(const QString& w);
  void styleWords(const QStringList& w, qsizetype i, Element& e);
  void importSvgRef(const QString& ref, std::vector<Element>& out);
  void part(const QStringList& w);
  void figure(const QStringList& w, std::vector<Element>& out);

  // Timelines and clips (compiler_timeline.cpp).
  void keyWords(Layer& layer, int frame, const QStringList& w, qsizetype i);
  void timeline(const QStringList& w);
  TimelineSource timelineHeader(const QStringList& w, bool isMain);
  void layerLine(const QStringList& w, int line, TimelineSource& tl, QHash<QString, size_t>& layerIndex);
  void poseLine(const QStringList& w, int line, TimelineSource& tl, const QHash<QString, size_t>& layerIndex);
  void finishTimeline(const TimelineSource& tl, bool isMain);

  struct LayerState {
    bool placed = false;
    QString character;
    QByteArray matrixBytes;
    double alpha = 1;
  };
  QByteArray encodeFrames(const TimelineSource& tl);
  void encodeLayer(const Layer& l, int f, uint16_t depth, LayerState& st, QByteArray& out);
};

}  // namespace swfc::detail
