#include "ui/damage.h"

#include <algorithm>
#include <utility>

#include "ui/letterbox.h"

namespace ui {

namespace {

// Whether two rectangles' union is their bounding rectangle: one holds the other, or they share their columns (or
// rows) and overlap or touch.
bool unionIsRectangle(const QRect& a, const QRect& b) {
  if (a.contains(b) || b.contains(a)) return true;
  const bool columns = a.left() == b.left() && a.right() == b.right();
  const bool rows = a.top() == b.top() && a.bottom() == b.bottom();
  return (columns && a.top() <= b.bottom() + 1 && b.top() <= a.bottom() + 1) ||
         (rows && a.left() <= b.right() + 1 && b.left() <= a.right() + 1);
}

}  // namespace

void Damage::add(const QRect& windowArea) {
  for (QRect& r : rects_) {
    if (unionIsRectangle(r, windowArea)) {
      r = r.united(windowArea);
      return;
    }
  }
  rects_.push_back(windowArea);
}

void Damage::addMove(const Letterbox& box, const QRect& was, const QRect& now) {
  if (was.intersects(now)) {
    add(box.windowArea(was.united(now)));
  } else {
    add(box.windowArea(was));
    add(box.windowArea(now));
  }
}

QRegion Damage::take() {
  // Joined in pairs, so that each union stays small: adding 40 pieces one by one to a growing region costs far more.
  std::vector<QRegion> level(rects_.begin(), rects_.end());
  rects_.clear();
  while (level.size() > 1) {
    std::vector<QRegion> next;
    next.reserve((level.size() + 1) / 2);
    for (size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(level[i].united(level[i + 1]));
    if (level.size() % 2) next.push_back(std::move(level.back()));
    level = std::move(next);
  }
  return level.empty() ? QRegion() : level.front();
}

QRegion areaToSend(const QRegion& area, const QRect& window) {
  const qint64 quarter = qint64(window.width()) * window.height() / 4;
  for (const QRect& r : area.intersected(window))
    if (qint64(r.width()) * r.height() > quarter) return window;
  return area;
}

std::vector<QRect> joinedColumns(const QRegion& region) {
  std::vector<QRect> joined;
  for (const QRect& r : region) {
    const auto above = std::find_if(joined.rbegin(), joined.rend(), [&](const QRect& o) {
      return o.left() == r.left() && o.right() == r.right() && o.bottom() + 1 == r.top();
    });
    if (above != joined.rend())
      *above = above->united(r);
    else
      joined.push_back(r);
  }
  return joined;
}

void subtractRect(std::vector<QRect>& rects, const QRect& hole) {
  std::vector<QRect> out;
  out.reserve(rects.size() + 3);
  for (const QRect& r : rects) {
    const QRect cut = r & hole;
    if (cut.isEmpty()) {
      out.push_back(r);
      continue;
    }
    // Above and below the hole across the whole width, beside it along its rows.
    const QRect parts[] = {QRect(QPoint(r.left(), r.top()), QPoint(r.right(), cut.top() - 1)),
                           QRect(QPoint(r.left(), cut.bottom() + 1), QPoint(r.right(), r.bottom())),
                           QRect(QPoint(r.left(), cut.top()), QPoint(cut.left() - 1, cut.bottom())),
                           QRect(QPoint(cut.right() + 1, cut.top()), QPoint(r.right(), cut.bottom()))};
    for (const QRect& part : parts)
      if (!part.isEmpty()) out.push_back(part);
  }
  rects = std::move(out);
}

}  // namespace ui
