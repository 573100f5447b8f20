/*
 * Plays one movie. Time moves by stepping the display list, after which the damage tracker is
 * shown the new root so that takeChanged can give the region to repaint. Going to a frame means
 * starting over and stepping up to it, since the list is only ever stepped forwards. A Player
 * without an Impl, after a null movie or a move, answers every call with a default or does
 * nothing.
 */
#include <algorithm>
#include <atomic>

#include "movie_cache.h"
#include "player_impl.h"

namespace swf {

namespace {

// Numbers start at 1, so a new Impl's 0 matches no started drawing. The counter is atomic because
// all players in the process share it.
uint64_t newDrawing() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

// Members are built in the order the struct declares them, and later ones are given earlier ones:
// damage takes bounds, buttons takes list. Reordering the declarations would hand out members not
// yet built.
Player::Impl::Impl(std::shared_ptr<const Movie> m, std::shared_ptr<const RenderCache> c)
    : movie(std::move(m)),
      cache(std::move(c)),
      survey(*movie),
      bounds(*cache, movie->shapes.size()),
      list(*movie, DisplayLimits{cache->budget().displayObjects, cache->budget().spriteInstances}),
      damage(bounds),
      buttons(*movie, *cache, list) {}

void Player::Impl::start() {
  buttons.reset();
  list.start();
  damage.reset(list.root());
  drawing = newDrawing();
}

Player::Player(std::shared_ptr<const Movie> movie) {
  if (!movie) return;
  // The cache is looked up first, because the next line moves movie away.
  auto cache = renderCacheOf(movie);
  d = std::make_unique<Impl>(std::move(movie), std::move(cache));
  d->start();
}

Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

const std::shared_ptr<const Movie>& Player::movie() const {
  static const std::shared_ptr<const Movie> none;
  return d ? d->movie : none;
}

double Player::frameRate() const {
  if (!d || d->movie->frameRate <= 0) return 12.0;
  return d->movie->frameRate;
}

void Player::setQuality(Quality quality) {
  if (!d || d->quality == quality) return;
  d->quality = quality;
  d->damage.reset(d->list.root());
}

Quality Player::quality() const { return d ? d->quality : Quality::High; }

void Player::advance() {
  if (!d) return;
  d->list.step();
  d->damage.track(d->list.root());
}

// With a main timeline of 10 frames and a period of 4, frame 27 becomes 10 + 17 % 4 = 11, so a far
// seek costs few steps.
void Player::seek(int frame) {
  if (!d) return;
  int64_t n = std::max(frame, 0);
  const int64_t mainLength = static_cast<int64_t>(d->movie->timeline.frames.size());
  if (!d->survey.animates)
    n = 0;
  else if (d->survey.period > 0 && n >= mainLength + d->survey.period)
    n = mainLength + (n - mainLength) % d->survey.period;
  d->start();
  for (int64_t i = 0; i < n; ++i) {
    // Once everything has stopped, more frames change nothing.
    if (d->survey.hasActions && !d->list.root().playing && !d->survey.moving(d->list.root())) break;
    d->list.step();
  }
  d->damage.retake(d->list.root());
}

void Player::pointer(PointerEvent event, const QPointF& pos, const QRectF& target) {
  if (!d || d->movie->buttons.empty() || (event != PointerEvent::Leave && target.isEmpty())) return;
  d->list.resetBudget();
  // Stays empty for Leave, or when the movie has no size to map through.
  std::optional<QPointF> pt;
  if (event != PointerEvent::Leave && d->movie->frameSize.width() > 0 && d->movie->frameSize.height() > 0)
    pt = showAll(*d->movie, target).inverted().map(pos);
  // Button handling comes first, then the work it deferred, then tracking, so the damage includes
  // what both changed.
  d->buttons.pointer(event, pt);
  d->list.runDeferred();
  d->damage.track(d->list.root());
}

bool Player::stopped() const {
  if (!d) return true;
  const TimelineState& root = d->list.root();
  const bool rootMoves = root.playing && root.timeline->frames.size() > 1 && d->survey.changing.count(root.timeline);
  if (rootMoves) return false;
  for (const auto& [depth, o] : root.list)
    if (o.sprite && d->survey.moving(*o.sprite)) return false;
  return true;
}

QRegion Player::takeChanged(const QRectF& target) {
  if (!d || target.isEmpty()) return {};
  const double w = d->movie->frameSize.width(), h = d->movie->frameSize.height();
  const bool fits = w > 0 && h > 0;
  return d->damage.take(fits ? showAll(*d->movie, target) : QTransform(), target.toAlignedRect(), !fits);
}

QRegion Player::repaintArea(const QRegion& changed, const QRectF& target) {
  const int left = target.toAlignedRect().left();
  QRegion area;
  // Each rectangle is widened to the target's left edge: with the target at 0, columns 50 to 80
  // become 0 to 80.
  for (const QRect& r : changed) area += QRect(QPoint(std::min(left, r.left()), r.top()), r.bottomRight());
  return area;
}

int Player::currentFrame() const { return d ? d->list.root().frame : 0; }

bool Player::animates() const { return d && d->survey.animates; }

}  // namespace swf
