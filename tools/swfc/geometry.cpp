/*
 * Turns path data and basic figures into outlines of lines, quadratics and cubics, and offers the
 * geometry steps that later stages run on them. Path text flows from the lexer, which hands out
 * letters, numbers and flags, to the parser, which keeps the pen, the open subpath and the last
 * control points between commands and appends to the caller's outline. Path arcs, ellipses and
 * rounded corners share one conversion to cubics. Cubics stay cubics until a caller splits them
 * into quadratics.
 */
#include "geometry.h"

#include <QRectF>
#include <cmath>

namespace swfc {

namespace {

// Reads path text from left to right behind one index and takes commas for white space. It keeps a
// reference to the string, so the string must outlive it. A failed read may leave the index moved,
// so it can't be retried.
class PathLexer {
 public:
  explicit PathLexer(const QString& s) : s_(s) {}

  void skipSpace() {
    while (i_ < s_.size() && (s_[i_].isSpace() || s_[i_] == u',')) ++i_;
  }
  bool atEnd() {
    skipSpace();
    return i_ >= s_.size();
  }
  bool nextIsNumber() {
    skipSpace();
    if (i_ >= s_.size()) return false;
    const QChar c = s_[i_];
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
  }
  // Takes the next character without a bounds check, so atEnd() must have returned false just
  // before.
  QChar command() {
    skipSpace();
    return s_[i_++];
  }
  // Stops where the number can't go on, so packed data splits by itself: "1.5.5" gives 1.5 and
  // then .5, and "10-20" gives 10 and -20.
  bool number(double& out) {
    skipSpace();
    const qsizetype start = i_;
    if (i_ < s_.size() && (s_[i_] == u'-' || s_[i_] == u'+')) ++i_;
    bool digits = false, dot = false;
    while (i_ < s_.size()) {
      const QChar c = s_[i_];
      if (c.isDigit()) {
        digits = true;
      } else if (c == u'.' && !dot) {
        dot = true;
      } else {
        break;
      }
      ++i_;
    }
    if (digits && i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
      qsizetype j = i_ + 1;
      if (j < s_.size() && (s_[j] == u'-' || s_[j] == u'+')) ++j;
      if (j < s_.size() && s_[j].isDigit()) {
        i_ = j;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
      }
    }
    if (!digits) return false;
    bool ok = false;
    out = QStringView(s_).mid(start, i_ - start).toDouble(&ok);
    return ok && std::isfinite(out);
  }
  // Arc flags may be written without separators ("a5 5 0 106 6").
  bool flag(double& out) {
    skipSpace();
    if (i_ < s_.size() && (s_[i_] == u'0' || s_[i_] == u'1')) {
      out = s_[i_++] == u'1';
      return true;
    }
    return false;
  }

 private:
  const QString& s_;
  qsizetype i_ = 0;
};

// An arc's radii, the rotation of its x axis and which of the four arcs between its ends it is.
struct ArcShape {
  double rx, ry, angleDeg;
  bool large, sweep;
};

// Endpoint arc to cubic curves (at most 90 degrees each).
void arcToCubics(Subpath& sp, QPointF p0, const ArcShape& arc, QPointF p1) {
  // The conversion moves the chord's middle to the origin, undoes the rotation, finds the centre
  // there and then walks the angle from p0 to p1. Equal end points add nothing, and a zero radius
  // gives a straight line.
  if (p0 == p1) return;
  double rx = std::fabs(arc.rx), ry = std::fabs(arc.ry);
  const double angleDeg = arc.angleDeg;
  const bool large = arc.large, sweep = arc.sweep;
  if (rx == 0 || ry == 0) {
    sp.segments.push_back({Segment::Line, {}, {}, p1});
    return;
  }
  const double phi = angleDeg * M_PI / 180.0, cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (p0.x() - p1.x()) / 2, dy = (p0.y() - p1.y()) / 2;
  const double x1p = cosPhi * dx + sinPhi * dy, y1p = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Radii too short to span the chord grow until it is a diameter. From (0,0) to (20,0) with
  // radius 5, lambda is 4 and the radii become 10.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // Two centres fit the end points, and the flags pick one through the sign of coef. After the
  // radii have grown, num is near zero and rounding can make it negative, hence the max before the
  // root.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  if (large == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (p0.x() + p1.x()) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (p0.y() + p1.y()) / 2;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
  double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
  // atan2 gives a turn between -180 and 180 degrees; a full turn is added or taken off where its
  // sign doesn't agree with sweep.
  if (!sweep && delta > 0) delta -= 2 * M_PI;
  if (sweep && delta < 0) delta += 2 * M_PI;
  // Without the 1e-9, a quarter turn that rounding left slightly above 90 degrees would become two
  // pieces. A half circle gives two.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (M_PI / 2) - 1e-9)));
  const double step = delta / n;
  // Length of the control arms on a unit circle, about 0.5523 for 90 degrees. It takes the sign of
  // step, so the arms also fit turns in the negative direction.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  // The point at angle t, moved by `d` in the ellipse's own units.
  auto point = [&](double t, QPointF d) {
    const double ex = rx * (std::cos(t) + d.x()), ey = ry * (std::sin(t) + d.y());
    return QPointF(cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey);
  };
  double t = theta1;
  for (int i = 0; i < n; ++i) {
    const double t2 = t + step;
    const QPointF c1 = point(t, {-k * std::sin(t), k * std::cos(t)});
    const QPointF c2 = point(t2, {k * std::sin(t2), -k * std::cos(t2)});
    // Ends on p1 itself, since a computed point could miss it by a rounding error and leave a gap
    // before the next segment.
    const QPointF end = i == n - 1 ? p1 : point(t2, {0, 0});
    sp.segments.push_back({Segment::Cubic, c1, c2, end});
    t = t2;
  }
}

// Reads path data command by command into an outline; a command's letter may be left out when it repeats.
class PathParser {
 public:
  PathParser(const QString& d, Outline& out) : lex_(d), out_(out) {}

  // Empty when the data was read whole, else what is wrong with it.
  QString run() {
    while (!lex_.atEnd()) {
      if (!lex_.nextIsNumber()) {
        cmd_ = lex_.command();
        if (prev_ == u' ' && cmd_.toUpper() != u'M') return "path data must start with M";
      } else if (cmd_ == u' ' || cmd_ == u'z' || cmd_ == u'Z') {
        return "path data: number without a command";
      }
      const QString why = command();
      if (!why.isEmpty()) return why;
      // Set only after the command ran, as S and T look at the command before their own. After a
      // move cmd_ is already a line, so "M 0 0 10 0" gives a move and a line.
      prev_ = cmd_;
    }
    return {};
  }

 private:
  QString command() {
    const bool rel = cmd_.isLower();
    const QPointF base = rel ? pen_ : QPointF(0, 0);
    switch (cmd_.toUpper().unicode()) {
      case 'M':
        return moveTo(base, rel);
      case 'L':
      case 'H':
      case 'V':
        return lineTo(base, rel);
      case 'C':
      case 'S':
        return cubic(base);
      case 'Q':
      case 'T':
        return quad(base);
      case 'A':
        return arc(base);
      case 'Z':
        close();
        return {};
      default:
        return QStringLiteral("path data: unknown command '%1'").arg(cmd_);
    }
  }

  QString bad() const { return QStringLiteral("path data: bad ") + cmd_.toUpper(); }

  bool read(int n) {
    for (int i = 0; i < n; ++i)
      if (!lex_.number(v_[i])) return false;
    return true;
  }

  // Opens a subpath at the pen when Z has closed the last one. cur_ points into out_, whose
  // push_back may move the subpaths, so cur_ must be set again after each push_back.
  Subpath& current() {
    if (!cur_) {
      out_.push_back({pen_, {}, false});
      cur_ = &out_.back();
    }
    return *cur_;
  }

  QString moveTo(QPointF base, bool rel) {
    if (!read(2)) return bad();
    pen_ = base + QPointF(v_[0], v_[1]);
    subStart_ = pen_;
    out_.push_back({pen_, {}, false});
    cur_ = &out_.back();
    cmd_ = rel ? u'l' : u'L';  // further pairs are lines
    return {};
  }

  // L X Y, H X, V Y.
  QString lineTo(QPointF base, bool rel) {
    const QChar kind = cmd_.toUpper();
    if (!read(kind == u'L' ? 2 : 1)) return bad();
    if (kind == u'L')
      pen_ = base + QPointF(v_[0], v_[1]);
    else if (kind == u'H')
      pen_.setX((rel ? pen_.x() : 0) + v_[0]);
    else
      pen_.setY((rel ? pen_.y() : 0) + v_[0]);
    current().segments.push_back({Segment::Line, {}, {}, pen_});
    return {};
  }

  // C X1 Y1 X2 Y2 X Y, or S X2 Y2 X Y with the first control point mirrored from the previous curve's.
  QString cubic(QPointF base) {
    QPointF c1, c2, end;
    if (cmd_.toUpper() == u'C') {
      if (!read(6)) return bad();
      c1 = base + QPointF(v_[0], v_[1]);
      c2 = base + QPointF(v_[2], v_[3]);
      end = base + QPointF(v_[4], v_[5]);
    } else {
      if (!read(4)) return bad();
      const QChar p = prev_.toUpper();
      // Mirrors the old control point about the pen: pen (10,0) and control (8,3) give (12,-3).
      // After another kind of command the pen itself serves.
      c1 = (p == u'C' || p == u'S') ? pen_ * 2 - lastCubicCtrl_ : pen_;
      c2 = base + QPointF(v_[0], v_[1]);
      end = base + QPointF(v_[2], v_[3]);
    }
    current().segments.push_back({Segment::Cubic, c1, c2, end});
    lastCubicCtrl_ = c2;
    pen_ = end;
    return {};
  }

  // Q X1 Y1 X Y, or T X Y with the control point mirrored from the previous curve's.
  QString quad(QPointF base) {
    QPointF c, end;
    if (cmd_.toUpper() == u'Q') {
      if (!read(4)) return bad();
      c = base + QPointF(v_[0], v_[1]);
      end = base + QPointF(v_[2], v_[3]);
    } else {
      if (!read(2)) return bad();
      const QChar p = prev_.toUpper();
      c = (p == u'Q' || p == u'T') ? pen_ * 2 - lastQuadCtrl_ : pen_;
      end = base + QPointF(v_[0], v_[1]);
    }
    current().segments.push_back({Segment::Quad, c, {}, end});
    lastQuadCtrl_ = c;
    pen_ = end;
    return {};
  }

  // A RX RY ANGLE LARGE SWEEP X Y.
  QString arc(QPointF base) {
    if (!lex_.number(v_[0]) || !lex_.number(v_[1]) || !lex_.number(v_[2]) || !lex_.flag(v_[3]) || !lex_.flag(v_[4]) ||
        !lex_.number(v_[5]) || !lex_.number(v_[6]))
      return bad();
    const QPointF end = base + QPointF(v_[5], v_[6]);
    arcToCubics(current(), pen_, {v_[0], v_[1], v_[2], v_[3] != 0, v_[4] != 0}, end);
    pen_ = end;
    return {};
  }

  void close() {
    if (cur_) cur_->closed = true;
    pen_ = subStart_;
    cur_ = nullptr;  // a command after Z starts a new subpath at the same point
  }

  PathLexer lex_;
  Outline& out_;
  QPointF pen_, subStart_, lastCubicCtrl_, lastQuadCtrl_;
  QChar prev_ = u' ', cmd_ = u' ';
  Subpath* cur_ = nullptr;
  double v_[7] = {};
};

}  // namespace

// On failure out keeps the subpaths read before the error. Empty data succeeds and adds none.
bool parsePathData(const QString& d, Outline& out, QString* error) {
  const QString why = PathParser(d, out).run();
  if (why.isEmpty()) return true;
  if (error) *error = why;
  return false;
}

void transformOutline(Outline& o, const QTransform& t) {
  for (Subpath& sp : o) {
    sp.start = t.map(sp.start);
    for (Segment& s : sp.segments) {
      s.c1 = t.map(s.c1);
      s.c2 = t.map(s.c2);
      s.to = t.map(s.to);
    }
  }
}

// A curve stays within the hull of its end and control points, so the box covers it but may be
// larger. An outline without subpaths gives an empty rectangle.
QRectF outlineBounds(const Outline& o) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  auto add = [&](QPointF p) {
    x0 = std::min(x0, p.x());
    y0 = std::min(y0, p.y());
    x1 = std::max(x1, p.x());
    y1 = std::max(y1, p.y());
  };
  for (const Subpath& sp : o) {
    add(sp.start);
    for (const Segment& s : sp.segments) {
      add(s.to);
      // A line leaves c1 and c2 unused, so adding them could stretch the box to a point outside
      // the figure.
      if (s.kind != Segment::Line) add(s.c1);
      if (s.kind == Segment::Cubic) add(s.c2);
    }
  }
  if (x0 > x1) return {};
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Built from two half turns, because an arc that ends where it starts adds nothing.
Outline ellipseOutline(double cx, double cy, double rx, double ry) {
  Subpath sp;
  sp.start = QPointF(cx + rx, cy);
  sp.closed = true;
  arcToCubics(sp, sp.start, {rx, ry, 0, false, true}, QPointF(cx - rx, cy));
  arcToCubics(sp, QPointF(cx - rx, cy), {rx, ry, 0, false, true}, sp.start);
  return {sp};
}

Outline rectOutline(double x, double y, double w, double h, double rx, double ry) {
  Subpath sp;
  sp.closed = true;
  if (rx <= 0 && ry <= 0) {
    sp.start = QPointF(x, y);
    for (QPointF p : {QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h), QPointF(x, y)})
      sp.segments.push_back({Segment::Line, {}, {}, p});
    return {sp};
  }
  // A single radius serves for both axes, and neither may pass half its side: width 10 with rx 8
  // gives 5.
  if (rx <= 0) rx = ry;
  if (ry <= 0) ry = rx;
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  sp.start = QPointF(x + rx, y);
  auto line = [&](QPointF p) { sp.segments.push_back({Segment::Line, {}, {}, p}); };
  auto arc = [&](QPointF from, QPointF to) { arcToCubics(sp, from, {rx, ry, 0, false, true}, to); };
  line({x + w - rx, y});
  arc({x + w - rx, y}, {x + w, y + ry});
  line({x + w, y + h - ry});
  arc({x + w, y + h - ry}, {x + w - rx, y + h});
  line({x + rx, y + h});
  arc({x + rx, y + h}, {x, y + h - ry});
  line({x, y + ry});
  arc({x, y + ry}, {x + rx, y});
  return {sp};
}

// Appends to out without clearing it, and the start p0 isn't stored. Neighbouring pieces share
// their end point exactly, as both compute it from the same t.
void cubicToQuads(QPointF p0, QPointF c1, QPointF c2, QPointF p3, double tolerance,
                  std::vector<std::pair<QPointF, QPointF>>& out) {
  // The distance between a cubic and its best single quadratic grows with the size of
  // p3 - 3*c2 + 3*c1 - p0; splitting in n pieces divides it by n^3.
  const QPointF d = p3 - c2 * 3 + c1 * 3 - p0;
  const double err = std::sqrt(3.0) / 36.0 * std::hypot(d.x(), d.y());
  // When d is 100 long, err is about 4.81; a tolerance of 0.1 then needs n = 4, as 4.81 / 27 is
  // 0.18 and 4.81 / 64 is 0.075. At 16 pieces the loop stops even if the error is still larger.
  int n = 1;
  while (n < 16 && err / (n * n * n) > tolerance) ++n;
  auto at = [&](double t) {
    const double u = 1 - t;
    return p0 * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + p3 * (t * t * t);
  };
  auto derivative = [&](double t) {
    const double u = 1 - t;
    return (c1 - p0) * (3 * u * u) + (c2 - c1) * (6 * u * t) + (p3 - c2) * (3 * t * t);
  };
  for (int i = 0; i < n; ++i) {
    const double t0 = double(i) / n, t1 = double(i + 1) / n, h = t1 - t0;
    // The piece's own cubic control points, then the usual quadratic midpoint estimate.
    const QPointF a = at(t0), b = at(t1);
    const QPointF q1 = a + derivative(t0) * (h / 3), q2 = b - derivative(t1) * (h / 3);
    const QPointF control = (q1 * 3 - a + q2 * 3 - b) / 4;
    out.emplace_back(control, b);
  }
}

}  // namespace swfc
