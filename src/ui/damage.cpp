#include "ui/damage.h"

#include <utility>

#include "ui/letterbox.h"

namespace ui {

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

}  // namespace ui
