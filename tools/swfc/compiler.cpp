#include "compiler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <map>

#include "svgimport.h"
#include "swfwriter.h"

namespace swfc {

namespace {

struct SourceError {
  int line;
  QString message;
};

[[noreturn]] void raise(int line, const QString& message) { throw SourceError{line, message}; }

// Splits a line into words; "quoted text" is one word, and '#' followed by a space (or at
// the start of a line) begins a comment, so colours like #ff8800 stay words.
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

bool isQuoted(const QString& w) { return w.size() >= 2 && w.startsWith(u'"') && w.endsWith(u'"'); }
QString unquote(const QString& w) { return isQuoted(w) ? w.mid(1, w.size() - 2) : w; }

enum class Ease { Linear, Ease, EaseIn, EaseOut, Step };

struct Channel {
  struct Key {
    int frame;
    double a, b;   // one or two values
    QString part;  // "show" keys
    Ease ease;
  };
  std::vector<Key> keys;  // sorted by frame

  void add(const Key& k) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& x) { return x.frame >= k.frame; });
    if (it != keys.end() && it->frame == k.frame)
      *it = k;
    else
      keys.insert(it, k);
  }

  static double shape(Ease e, double t) {
    switch (e) {
      case Ease::Ease:
        return t * t * (3 - 2 * t);
      case Ease::EaseIn:
        return t * t;
      case Ease::EaseOut:
        return 1 - (1 - t) * (1 - t);
      case Ease::Step:
        return 0;
      default:
        return t;
    }
  }

  // Value at a frame: held before the first key and after the last.
  const Key* at(int frame, double& a, double& b) const {
    if (keys.empty()) return nullptr;
    if (frame <= keys.front().frame) {
      a = keys.front().a;
      b = keys.front().b;
      return &keys.front();
    }
    for (size_t i = 1; i < keys.size(); ++i) {
      const Key& k1 = keys[i];
      if (frame < k1.frame) {
        const Key& k0 = keys[i - 1];
        const double t = shape(k1.ease, double(frame - k0.frame) / (k1.frame - k0.frame));
        a = k0.a + (k1.a - k0.a) * t;
        b = k0.b + (k1.b - k0.b) * t;
        return &k0;
      }
    }
    a = keys.back().a;
    b = keys.back().b;
    return &keys.back();
  }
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

  QByteArray run(const QString& source) {
    const QStringList lines = source.split(u'\n');
    for (lineNo_ = 1; lineNo_ <= lines.size(); ++lineNo_) {
      const QStringList w = tokenize(lines[lineNo_ - 1], lineNo_);
      if (w.isEmpty()) continue;
      statement(w, lines);
      if (blockEnd_ > 0) lineNo_ = blockEnd_;  // carry on after the block's "end"
      blockEnd_ = 0;
    }
    if (!sawMovie_) raise(1, "the source needs a 'movie WIDTH HEIGHT' line");
    if (!sawTimeline_) raise(lines.size(), "the source needs a 'timeline' block");
    return finishMovie(tags_ + mainTags_, width_, height_, rate_, static_cast<uint16_t>(mainFrames_),
                       options_.compress.value_or(compress_));
  }

 private:
  const CompileOptions& options_;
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

  // ---- words

  double number(const QString& w) {
    bool ok = false;
    const double v = w.toDouble(&ok);
    if (!ok || !std::isfinite(v)) raise(lineNo_, QStringLiteral("'%1' is not a number").arg(w));
    return v;
  }
  int integer(const QString& w) {
    bool ok = false;
    const int v = w.toInt(&ok);
    if (!ok) raise(lineNo_, QStringLiteral("'%1' is not a whole number").arg(w));
    return v;
  }
  const QString& word(const QStringList& w, qsizetype i, const char* what) {
    if (i >= w.size()) raise(lineNo_, QStringLiteral("missing %1").arg(what));
    return w[i];
  }
  QColor color(const QString& w) {
    QColor c;
    if (!parseColor(w, c)) raise(lineNo_, QStringLiteral("'%1' is not a colour").arg(w));
    return c;
  }
  QString resolvePath(const QString& file) const {
    return QFileInfo(file).isAbsolute() ? file : QDir(options_.baseDir).filePath(file);
  }

  // Collects the lines of a block up to its "end".
  std::vector<std::pair<int, QStringList>> block(const QStringList& lines) {
    std::vector<std::pair<int, QStringList>> body;
    const int start = lineNo_;
    for (++lineNo_; lineNo_ <= lines.size(); ++lineNo_) {
      QStringList w = tokenize(lines[lineNo_ - 1], lineNo_);
      if (w.isEmpty()) continue;
      if (w[0] == "end") {
        blockEnd_ = lineNo_;
        return body;
      }
      body.emplace_back(lineNo_, std::move(w));
    }
    raise(start, "block without 'end'");
  }

  // ---- statements

  void statement(const QStringList& w, const QStringList& lines) {
    const QString& kw = w[0];
    if (kw == "movie") {
      movie(w);
    } else if (kw == "gradient") {
      gradient(w);
    } else if (kw == "part") {
      part(w, lines);
    } else if (kw == "pose") {
      if (w.size() != 2) raise(lineNo_, "usage: pose NAME ... end");
      std::vector<PoseEntry> entries;
      for (auto& [ln, bw] : block(lines)) entries.push_back({bw[0], bw.mid(1), ln});
      poses_[w[1]] = std::move(entries);
    } else if (kw == "clip" || kw == "timeline") {
      timeline(w, lines);
    } else {
      raise(lineNo_, QStringLiteral("unknown statement '%1'").arg(kw));
    }
  }

  void movie(const QStringList& w) {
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

  // gradient NAME linear X1 Y1 X2 Y2 STOPS... | radial CX CY R [focal FX FY] STOPS...
  void gradient(const QStringList& w) {
    const QString name = word(w, 1, "gradient name");
    const QString kind = word(w, 2, "linear or radial");
    qsizetype i = 3;
    GradientPaint g;
    if (kind == "linear") {
      const double x1 = number(word(w, i, "x1")), y1 = number(word(w, i + 1, "y1"));
      const double x2 = number(word(w, i + 2, "x2")), y2 = number(word(w, i + 3, "y2"));
      g = linearGradient({x1, y1}, {x2, y2}, QTransform());
      i += 4;
    } else if (kind == "radial") {
      const double cx = number(word(w, i, "cx")), cy = number(word(w, i + 1, "cy")), r = number(word(w, i + 2, "r"));
      i += 3;
      QPointF f(cx, cy);
      if (i < w.size() && w[i] == "focal") {
        f = QPointF(number(word(w, i + 1, "fx")), number(word(w, i + 2, "fy")));
        i += 3;
      }
      g = radialGradient({cx, cy}, r, f, QTransform());
    } else {
      raise(lineNo_, "a gradient is 'linear' or 'radial'");
    }
    for (; i < w.size(); ++i) {
      if (w[i] == "reflect") {
        g.spread = GradientPaint::Reflect;
      } else if (w[i] == "repeat") {
        g.spread = GradientPaint::Repeat;
      } else {
        const qsizetype colon = w[i].indexOf(u':');
        if (colon <= 0) raise(lineNo_, QStringLiteral("a stop is OFFSET:COLOUR, not '%1'").arg(w[i]));
        const double offset = number(w[i].left(colon));
        if (offset < 0 || offset > 1) raise(lineNo_, "stop offsets run from 0 to 1");
        g.stops.emplace_back(offset, color(w[i].mid(colon + 1)));
      }
    }
    if (g.stops.empty()) raise(lineNo_, "a gradient needs stops");
    if (g.stops.size() > 15) raise(lineNo_, "at most 15 stops");
    gradients_[name] = g;
  }

  Paint paint(const QString& w) {
    Paint p;
    if (w == "none") return p;
    if (gradients_.contains(w)) {
      p.kind = Paint::Gradient;
      p.gradient = gradients_.value(w);
      p.color = p.gradient.stops.front().second;
      return p;
    }
    p.kind = Paint::Solid;
    p.color = color(w);
    return p;
  }

  // fill PAINT, stroke COLOUR, width W, opacity A, cap ..., join ..., evenodd
  void styleWords(const QStringList& w, qsizetype i, Element& e) {
    double opacity = 1;
    for (; i < w.size(); ++i) {
      const QString& k = w[i];
      if (k == "fill") {
        e.fill = paint(word(w, ++i, "fill"));
      } else if (k == "stroke") {
        e.stroke = paint(word(w, ++i, "stroke colour"));
      } else if (k == "width") {
        e.strokeWidth = number(word(w, ++i, "stroke width"));
      } else if (k == "opacity") {
        opacity = std::clamp(number(word(w, ++i, "opacity")), 0.0, 1.0);
      } else if (k == "cap") {
        const QString c = word(w, ++i, "cap");
        e.cap = c == "round" ? Qt::RoundCap : c == "square" ? Qt::SquareCap : Qt::FlatCap;
      } else if (k == "join") {
        const QString j = word(w, ++i, "join");
        e.join = j == "round" ? Qt::RoundJoin : j == "bevel" ? Qt::BevelJoin : Qt::MiterJoin;
      } else if (k == "evenodd") {
        e.evenOdd = true;
      } else {
        raise(lineNo_, QStringLiteral("unknown style word '%1'").arg(k));
      }
    }
    if (e.fill.kind == Paint::None && e.stroke.kind == Paint::None)
      raise(lineNo_, "nothing to draw: give a fill or a stroke");
    applyOpacity(e, opacity, opacity);
  }

  void importSvgRef(const QString& ref, std::vector<Element>& out) {
    const QString text = unquote(ref);
    const qsizetype hash = text.lastIndexOf(u'#');
    const QString file = hash >= 0 ? text.left(hash) : text;
    const QString id = hash >= 0 ? text.mid(hash + 1) : QString();
    QString err;
    if (!importSvgFile(resolvePath(file), id, out, &err)) raise(lineNo_, err);
  }

  void part(const QStringList& w, const QStringList& lines) {
    const QString name = word(w, 1, "part name");
    if (characters_.contains(name)) raise(lineNo_, QStringLiteral("'%1' is defined twice").arg(name));
    std::vector<Element> elements;
    if (w.size() >= 4 && w[2] == "from") {
      importSvgRef(w[3], elements);
      if (w.size() > 4) raise(lineNo_, "unexpected words after the SVG reference");
    } else if (w.size() == 2) {
      for (auto& [ln, bw] : block(lines)) {
        lineNo_ = ln;
        figure(bw, elements);
      }
    } else {
      raise(lineNo_, "usage: part NAME from \"FILE.svg#ID\"  or  part NAME ... end");
    }
    const uint16_t id = nextId_++;
    writeTag(tags_, kDefineShape4, defineShape4(id, elements));
    characters_[name] = {id, false};
  }

  void figure(const QStringList& w, std::vector<Element>& out) {
    const QString& kind = w[0];
    Element e;
    qsizetype i = 1;
    auto num = [&](const char* what) { return number(word(w, i++, what)); };
    if (kind == "svg") {
      importSvgRef(word(w, 1, "SVG reference"), out);
      return;
    } else if (kind == "path") {
      const QString d = word(w, i++, "path data");
      if (!isQuoted(d)) raise(lineNo_, "path data goes in quotes");
      QString err;
      if (!parsePathData(unquote(d), e.outline, &err)) raise(lineNo_, err);
    } else if (kind == "rect") {
      const double x = num("x"), y = num("y"), wd = num("width"), h = num("height");
      double r = 0;
      if (i < w.size() && w[i] == "round") {
        ++i;
        r = num("corner radius");
      }
      e.outline = rectOutline(x, y, wd, h, r, r);
    } else if (kind == "circle") {
      const double cx = num("cx"), cy = num("cy"), r = num("r");
      e.outline = ellipseOutline(cx, cy, r, r);
    } else if (kind == "ellipse") {
      const double cx = num("cx"), cy = num("cy"), rx = num("rx"), ry = num("ry");
      e.outline = ellipseOutline(cx, cy, rx, ry);
    } else {
      raise(lineNo_, QStringLiteral("unknown figure '%1' (path, rect, circle, ellipse, svg)").arg(kind));
    }
    styleWords(w, i, e);
    out.push_back(std::move(e));
  }

  // ---- timelines

  static Ease easeWord(const QString& w, bool& matched) {
    matched = true;
    if (w == "linear") return Ease::Linear;
    if (w == "ease") return Ease::Ease;
    if (w == "ease-in") return Ease::EaseIn;
    if (w == "ease-out") return Ease::EaseOut;
    if (w == "step") return Ease::Step;
    matched = false;
    return Ease::Linear;
  }

  void keyWords(Layer& layer, int frame, const QStringList& w, qsizetype i) {
    Ease ease = Ease::Linear;
    for (qsizetype j = i; j < w.size(); ++j) {
      bool m;
      const Ease e = easeWord(w[j], m);
      if (m) ease = e;
    }
    bool any = false;
    for (; i < w.size(); ++i) {
      const QString& k = w[i];
      bool m;
      easeWord(k, m);
      if (m) continue;
      any = true;
      if (k == "move") {
        const double x = number(word(w, ++i, "x")), y = number(word(w, ++i, "y"));
        layer.move.add({frame, x, y, {}, ease});
      } else if (k == "rotate") {
        layer.rotate.add({frame, number(word(w, ++i, "angle")), 0, {}, ease});
      } else if (k == "scale") {
        const double sx = number(word(w, ++i, "scale"));
        double sy = sx;
        if (i + 1 < w.size()) {
          bool ok = false;
          const double v = w[i + 1].toDouble(&ok);
          if (ok) {
            sy = v;
            ++i;
          }
        }
        layer.scale.add({frame, sx, sy, {}, ease});
      } else if (k == "alpha") {
        layer.alpha.add({frame, std::clamp(number(word(w, ++i, "alpha")), 0.0, 1.0), 0, {}, ease});
      } else if (k == "show") {
        const QString part = word(w, ++i, "part name");
        if (!characters_.contains(part)) raise(lineNo_, QStringLiteral("unknown part or clip '%1'").arg(part));
        layer.show.add({frame, 0, 0, part, Ease::Step});
      } else {
        raise(lineNo_, QStringLiteral("unknown key word '%1'").arg(k));
      }
    }
    if (!any) raise(lineNo_, "a key needs move, rotate, scale, alpha or show");
  }

  void timeline(const QStringList& w, const QStringList& lines) {
    const bool isMain = w[0] == "timeline";
    TimelineSource tl;
    tl.line = lineNo_;
    qsizetype i = 1;
    if (!isMain) {
      tl.name = word(w, i++, "clip name");
      if (characters_.contains(tl.name)) raise(lineNo_, QStringLiteral("'%1' is defined twice").arg(tl.name));
    } else if (sawTimeline_) {
      raise(lineNo_, "a second 'timeline'");
    }
    if (i < w.size()) {
      if (w[i] != "frames") raise(lineNo_, "expected 'frames N'");
      tl.frames = integer(word(w, i + 1, "frame count"));
      if (tl.frames < 1 || tl.frames > 16000) raise(lineNo_, "frame count out of range");
      i += 2;
    }
    if (i < w.size()) raise(lineNo_, QStringLiteral("unexpected '%1'").arg(w[i]));

    QHash<QString, size_t> layerIndex;
    for (auto& [ln, bw] : block(lines)) {
      lineNo_ = ln;
      if (bw[0] == "layer") {
        Layer layer;
        layer.line = ln;
        layer.name = word(bw, 1, "layer name");
        layer.character = word(bw, 2, "part or clip");
        if (!characters_.contains(layer.character))
          raise(ln, QStringLiteral("unknown part or clip '%1' (define it above)").arg(layer.character));
        if (layerIndex.contains(layer.name)) raise(ln, QStringLiteral("layer '%1' twice").arg(layer.name));
        bool hasAt = false;
        for (qsizetype j = 3; j < bw.size(); ++j) {
          if (bw[j] == "at") {
            layer.at = QPointF(number(word(bw, j + 1, "x")), number(word(bw, j + 2, "y")));
            hasAt = true;
            j += 2;
          } else if (bw[j] == "pivot") {
            layer.pivot = QPointF(number(word(bw, j + 1, "x")), number(word(bw, j + 2, "y")));
            j += 2;
          } else if (bw[j] == "frames") {
            const QStringList range = word(bw, j + 1, "frame range").split(u'-');
            if (range.size() != 2) raise(ln, "a frame range is FROM-TO");
            layer.from = integer(range[0]);
            layer.to = integer(range[1]);
            if (layer.from < 0 || layer.to < layer.from) raise(ln, "bad frame range");
            j += 1;
          } else {
            raise(ln, QStringLiteral("unknown layer word '%1'").arg(bw[j]));
          }
        }
        // Without "at" the part stays where it was drawn.
        if (!hasAt) layer.at = layer.pivot;
        layerIndex[layer.name] = tl.layers.size();
        tl.layers.push_back(std::move(layer));
      } else if (bw[0] == "key") {
        const QString name = word(bw, 1, "layer name");
        if (!layerIndex.contains(name)) raise(ln, QStringLiteral("unknown layer '%1'").arg(name));
        const int frame = integer(word(bw, 2, "frame"));
        if (frame < 0) raise(ln, "frames count from 0");
        keyWords(tl.layers[layerIndex[name]], frame, bw, 3);
      } else if (bw[0] == "pose") {
        const int frame = integer(word(bw, 1, "frame"));
        const QString name = word(bw, 2, "pose name");
        if (!poses_.contains(name)) raise(ln, QStringLiteral("unknown pose '%1'").arg(name));
        if (frame < 0) raise(ln, "frames count from 0");
        const QStringList extra = bw.mid(3);
        for (const PoseEntry& p : poses_.value(name)) {
          if (!layerIndex.contains(p.layer))
            raise(p.line, QStringLiteral("pose '%1' moves layer '%2', which this timeline lacks").arg(name, p.layer));
          lineNo_ = p.line;
          keyWords(tl.layers[layerIndex[p.layer]], frame, p.words + extra, 0);
          lineNo_ = ln;
        }
      } else {
        raise(ln, QStringLiteral("unknown timeline line '%1' (layer, key, pose)").arg(bw[0]));
      }
    }
    if (tl.layers.size() > 16000) raise(tl.line, "too many layers");
    const QByteArray frames = encodeFrames(tl);
    if (isMain) {
      sawTimeline_ = true;
      mainFrames_ = tl.frames;
      mainTags_ = frames;
    } else {
      BitWriter b;
      const uint16_t id = nextId_++;
      b.u16(id);
      b.u16(static_cast<uint16_t>(tl.frames));
      b.bytes(frames);
      writeTag(tags_, kDefineSprite, b.data());
      characters_[tl.name] = {id, true};
    }
  }

  struct LayerState {
    bool placed = false;
    QString character;
    QByteArray matrixBytes;
    double alpha = 1;
  };

  QByteArray encodeFrames(const TimelineSource& tl) {
    QByteArray out;
    std::vector<LayerState> states(tl.layers.size());
    for (int f = 0; f < tl.frames; ++f) {
      for (size_t li = 0; li < tl.layers.size(); ++li) {
        const Layer& l = tl.layers[li];
        LayerState& st = states[li];
        const uint16_t depth = static_cast<uint16_t>(li + 1);
        const bool visible = f >= l.from && f <= l.to;
        if (!visible) {
          if (st.placed) writeTag(out, kRemoveObject2, removeObject2(depth));
          st = {};
          continue;
        }
        double mx = 0, my = 0, rot = 0, sx = 1, sy = 1, alpha = 1, unused;
        l.move.at(f, mx, my);
        l.rotate.at(f, rot, unused);
        l.scale.at(f, sx, sy);
        l.alpha.at(f, alpha, unused);
        QString character = l.character;
        if (const Channel::Key* k = l.show.at(f, unused, unused)) {
          // Before its first key the layer shows its own part.
          if (f >= l.show.keys.front().frame) character = k->part;
        }
        QTransform m;
        m.translate(l.at.x() + mx, l.at.y() + my);
        m.rotate(rot);
        m.scale(sx, sy);
        m.translate(-l.pivot.x(), -l.pivot.y());
        BitWriter mb;
        writeMatrix(mb, m);
        const QByteArray matrixBytes = mb.data();
        const uint16_t id = characters_.value(character).id;
        const double a = std::round(alpha * 256) / 256;
        if (!st.placed) {
          writeTag(out, kPlaceObject2,
                   placeObject2(depth, false, id, &m, a < 1 ? std::optional<double>(a) : std::nullopt));
        } else {
          const bool newChar = character != st.character;
          const bool newMatrix = matrixBytes != st.matrixBytes;
          const bool newAlpha = a != st.alpha;
          if (newChar || newMatrix || newAlpha)
            writeTag(out, kPlaceObject2,
                     placeObject2(depth, true, newChar ? id : 0, newMatrix || newChar ? &m : nullptr,
                                  newAlpha || (newChar && a < 1) ? std::optional<double>(a) : std::nullopt));
        }
        st = {true, character, matrixBytes, a};
      }
      writeTag(out, kShowFrame, {});
    }
    writeTag(out, kEnd, {});
    return out;
  }
};

}  // namespace

bool compile(const QString& source, const CompileOptions& options, QByteArray& swf, QString* error) {
  try {
    Compiler c(options);
    swf = c.run(source);
    return true;
  } catch (const SourceError& e) {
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
