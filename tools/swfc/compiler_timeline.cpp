// Timelines and clips of a movie source: their layers, keys and poses, and the frames written of them.
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>

#include "compiler_internal.h"
#include "swfwriter.h"

namespace swfc::detail {

namespace {

// Bends the progress t from one key (0) to the next (1). At t = 0.25 ease gives 0.156, ease-in
// 0.0625 and ease-out 0.4375; step stays at 0, so the old value holds until the next key's own
// frame.
double eased(Ease e, double t) {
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

// Linear is also the result for a word that is no easing, so callers must look at matched.
Ease easeWord(const QString& w, bool& matched) {
  matched = true;
  if (w == "linear") return Ease::Linear;
  if (w == "ease") return Ease::Ease;
  if (w == "ease-in") return Ease::EaseIn;
  if (w == "ease-out") return Ease::EaseOut;
  if (w == "step") return Ease::Step;
  matched = false;
  return Ease::Linear;
}

}  // namespace

// Finds the first key at or after the new frame. A key on the same frame is replaced, so the later
// line wins; otherwise the insertion keeps the keys sorted and their frames distinct, which at
// relies on.
void Channel::add(const Key& k) {
  auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& x) { return x.frame >= k.frame; });
  if (it != keys.end() && it->frame == k.frame)
    *it = k;
  else
    keys.insert(it, k);
}

const Channel::Key* Channel::at(int frame, Values& v) const {
  if (keys.empty()) return nullptr;
  if (frame <= keys.front().frame) {
    v = {keys.front().a, keys.front().b};
    return &keys.front();
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& k1 = keys[i];
    if (frame < k1.frame) {
      const Key& k0 = keys[i - 1];
      // The easing belongs to the key being approached, not the one left behind. With 0 at frame 0
      // and 100 at frame 10 by ease-in, frame 5 gives t = 0.25 and the value 25. Distinct frames
      // keep the divisor above zero.
      const double t = eased(k1.ease, double(frame - k0.frame) / (k1.frame - k0.frame));
      v = {k0.a + (k1.a - k0.a) * t, k0.b + (k1.b - k0.b) * t};
      return &k0;
    }
  }
  v = {keys.back().a, keys.back().b};
  return &keys.back();
}

void Compiler::keyWords(Layer& layer, int frame, const QStringList& w, qsizetype i) {
  Ease ease = Ease::Linear;
  // The easing is looked for first, so it covers the whole line wherever it stands. The last one
  // wins, which lets the extra words of a pose line override an easing in the pose itself.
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
      // The second factor is optional: "scale 2 3" stretches the axes apart, while in "scale 2
      // alpha 0.5" the next word is no number, so both factors are 2 and "alpha" is left for the
      // next round.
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
      // There is nothing between two parts to blend, so the key carries no numbers and a fixed
      // easing.
      layer.show.add({frame, 0, 0, part, Ease::Step});
    } else {
      raise(lineNo_, QStringLiteral("unknown key word '%1'").arg(k));
    }
  }
  // An easing word alone does not count as a key.
  if (!any) raise(lineNo_, "a key needs move, rotate, scale, alpha or show");
}

void Compiler::timeline(const QStringList& w) {
  const bool isMain = w[0] == "timeline";
  TimelineSource tl = timelineHeader(w, isMain);
  QHash<QString, size_t> layerIndex;
  for (auto& [ln, bw] : block()) {
    lineNo_ = ln;
    if (bw[0] == "layer") {
      layerLine(bw, ln, tl, layerIndex);
    } else if (bw[0] == "key") {
      const QString name = word(bw, 1, "layer name");
      // Layers must stand above the keys and poses that move them, since the index fills up as the
      // lines are read.
      if (!layerIndex.contains(name)) raise(ln, QStringLiteral("unknown layer '%1'").arg(name));
      const int frame = integer(word(bw, 2, "frame"));
      if (frame < 0) raise(ln, "frames count from 0");
      keyWords(tl.layers[layerIndex[name]], frame, bw, 3);
    } else if (bw[0] == "pose") {
      poseLine(bw, ln, tl, layerIndex);
    } else {
      raise(ln, QStringLiteral("unknown timeline line '%1' (layer, key, pose)").arg(bw[0]));
    }
  }
  // encodeFrames gives each layer its own depth, the index plus 1, in 16 bits, so the number of
  // layers must stay below that range.
  if (tl.layers.size() > 16000) raise(tl.line, "too many layers");
  finishTimeline(tl, isMain);
}

// timeline [frames N]  or  clip NAME [frames N]
TimelineSource Compiler::timelineHeader(const QStringList& w, bool isMain) {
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
    // The upper limit also keeps the count within the 16 bits that the sprite and the movie header
    // get.
    if (tl.frames < 1 || tl.frames > 16000) raise(lineNo_, "frame count out of range");
    i += 2;
  }
  if (i < w.size()) raise(lineNo_, QStringLiteral("unexpected '%1'").arg(w[i]));
  return tl;
}

// layer NAME PART [at X Y] [pivot X Y] [frames FROM-TO]
void Compiler::layerLine(const QStringList& w, int line, TimelineSource& tl, QHash<QString, size_t>& layerIndex) {
  Layer layer;
  layer.line = line;
  layer.name = word(w, 1, "layer name");
  layer.character = word(w, 2, "part or clip");
  if (!characters_.contains(layer.character))
    raise(line, QStringLiteral("unknown part or clip '%1' (define it above)").arg(layer.character));
  if (layerIndex.contains(layer.name)) raise(line, QStringLiteral("layer '%1' twice").arg(layer.name));
  bool hasAt = false;
  for (qsizetype j = 3; j < w.size(); ++j) {
    if (w[j] == "at") {
      layer.at = QPointF(number(word(w, j + 1, "x")), number(word(w, j + 2, "y")));
      hasAt = true;
      j += 2;
    } else if (w[j] == "pivot") {
      layer.pivot = QPointF(number(word(w, j + 1, "x")), number(word(w, j + 2, "y")));
      j += 2;
    } else if (w[j] == "frames") {
      // Both ends belong to the range: "3-8" shows the layer on six frames.
      const QStringList range = word(w, j + 1, "frame range").split(u'-');
      if (range.size() != 2) raise(line, "a frame range is FROM-TO");
      layer.from = integer(range[0]);
      layer.to = integer(range[1]);
      if (layer.from < 0 || layer.to < layer.from) raise(line, "bad frame range");
      j += 1;
    } else {
      raise(line, QStringLiteral("unknown layer word '%1'").arg(w[j]));
    }
  }
  // Without "at" the part stays where it was drawn.
  if (!hasAt) layer.at = layer.pivot;
  // The size before the push is the new layer's index. Indices are kept rather than pointers
  // because the vector may move its layers as it grows.
  layerIndex[layer.name] = tl.layers.size();
  tl.layers.push_back(std::move(layer));
}

// pose FRAME NAME [WORDS...]: the pose's keys at FRAME, each with the extra words.
void Compiler::poseLine(const QStringList& w, int line, TimelineSource& tl, const QHash<QString, size_t>& layerIndex) {
  const int frame = integer(word(w, 1, "frame"));
  const QString name = word(w, 2, "pose name");
  if (!poses_.contains(name)) raise(line, QStringLiteral("unknown pose '%1'").arg(name));
  if (frame < 0) raise(line, "frames count from 0");
  const QStringList extra = w.mid(3);
  for (const PoseEntry& p : poses_.value(name)) {
    if (!layerIndex.contains(p.layer))
      raise(p.line, QStringLiteral("pose '%1' moves layer '%2', which this timeline lacks").arg(name, p.layer));
    // Errors in the pose's words should name the line inside the pose, so lineNo_ points there for
    // the call and is put back after it.
    lineNo_ = p.line;
    // The extra words come last, so an extra "rotate 45" replaces the pose's own "rotate 30" on
    // the same frame.
    keyWords(tl.layers[layerIndex[p.layer]], frame, p.words + extra, 0);
    lineNo_ = line;
  }
}

// The main timeline's frames, or a clip defined as a sprite.
void Compiler::finishTimeline(const TimelineSource& tl, bool isMain) {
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
    // The clip's name is entered once its frames are encoded, so a clip cannot hold itself as a
    // layer.
    characters_[tl.name] = {id, true};
  }
}

QByteArray Compiler::encodeFrames(const TimelineSource& tl) {
  QByteArray out;
  // One state per layer remembers what the last frame left on stage, so that frames hold changes
  // and not the whole picture. Depths follow the order of the layers, so later ones are drawn on
  // top.
  std::vector<LayerState> states(tl.layers.size());
  for (int f = 0; f < tl.frames; ++f) {
    for (size_t li = 0; li < tl.layers.size(); ++li)
      encodeLayer(tl.layers[li], f, static_cast<uint16_t>(li + 1), states[li], out);
    writeTag(out, kShowFrame, {});
  }
  // The closing tag is needed in both uses, for a sprite's own tag list and for the movie as a
  // whole.
  writeTag(out, kEnd, {});
  return out;
}

// What changes of one layer at frame `f`: placed, moved, shown anew or removed.
void Compiler::encodeLayer(const Layer& l, int f, uint16_t depth, LayerState& st, QByteArray& out) {
  const bool visible = f >= l.from && f <= l.to;
  if (!visible) {
    if (st.placed) writeTag(out, kRemoveObject2, removeObject2(depth));
    // Forgetting the state keeps the following hidden frames from writing the removal again.
    st = {};
    return;
  }
  // Channels without keys leave these values alone, so they are the resting state: no shift, no
  // turn, full size, opaque.
  Channel::Values move{0, 0}, rotate{0, 0}, scale{1, 1}, alpha{1, 0}, unused{0, 0};
  l.move.at(f, move);
  l.rotate.at(f, rotate);
  l.scale.at(f, scale);
  l.alpha.at(f, alpha);
  QString character = l.character;
  // at returns the first key for earlier frames too, so the frame is compared once more below.
  if (const Channel::Key* k = l.show.at(f, unused)) {
    // Before its first key the layer shows its own part.
    if (f >= l.show.keys.front().frame) character = k->part;
  }
  // Qt applies the last call to a point first: pivot to origin, then scale, turn, and move into
  // place. With pivot and at both (10, 0) and scale 2, the point (15, 0) goes to 5, then 10, then
  // 20, while the pivot stays at 10.
  QTransform m;
  m.translate(l.at.x() + move.a, l.at.y() + move.b);
  m.rotate(rotate.a);
  m.scale(scale.a, scale.b);
  m.translate(-l.pivot.x(), -l.pivot.y());
  BitWriter mb;
  writeMatrix(mb, m);
  // Comparing the encoded bytes means that a movement too small to change the written matrix costs
  // no tag.
  const QByteArray matrixBytes = mb.data();
  const uint16_t id = characters_.value(character).id;
  // Alpha is rounded to steps of 1/256 before it is compared, so 0.7 becomes 179/256 and a smaller
  // change writes nothing.
  const double a = std::round(alpha.a * 256) / 256;
  if (!st.placed) {
    writeTag(out, kPlaceObject2, placeObject2(depth, false, id, &m, a < 1 ? std::optional<double>(a) : std::nullopt));
  } else {
    const bool newChar = character != st.character;
    const bool newMatrix = matrixBytes != st.matrixBytes;
    const bool newAlpha = a != st.alpha;
    // An unchanged layer writes nothing. A new character is sent with the matrix again, and with
    // its alpha when that is below 1; a fade back to 1 is sent because the alpha differs from the
    // last frame's.
    if (newChar || newMatrix || newAlpha)
      writeTag(out, kPlaceObject2,
               placeObject2(depth, true, newChar ? id : 0, newMatrix || newChar ? &m : nullptr,
                            newAlpha || (newChar && a < 1) ? std::optional<double>(a) : std::nullopt));
  }
  st = {true, character, matrixBytes, a};
}

}  // namespace swfc::detail
