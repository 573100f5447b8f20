#include "movie_cache.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <unordered_map>

#include "reader.h"
#include "swf.h"

namespace swf {

namespace {

// A parsed movie and the render cache built from it, together in one allocation that the movie's pointer keeps.
struct PreparedMovie {
  PreparedMovie(Movie m, const RenderBudget& budget) : movie(std::move(m)), cache(movie, budget) {}
  PreparedMovie(const PreparedMovie&) = delete;
  PreparedMovie& operator=(const PreparedMovie&) = delete;
  Movie movie;
  RenderCache cache;  // refers to `movie`, which stays where it is
};

// The deleter of a prepared movie's owner: it also tells, from any pointer sharing that owner, where its render
// cache is.
struct PreparedDeleter {
  PreparedMovie* prepared;
  void operator()(PreparedMovie* p) const { delete p; }
};

}  // namespace

std::shared_ptr<const Movie> parseMovie(QByteArrayView bytes, const ReaderLimits& limits, const RenderBudget& budget,
                                        QString* error) {
  Movie movie;
  if (!readMovie(bytes, movie, error, limits)) return nullptr;
  auto* prepared = new PreparedMovie(std::move(movie), budget);
  const std::shared_ptr<PreparedMovie> owner(prepared, PreparedDeleter{prepared});
  return {owner, &prepared->movie};
}

std::shared_ptr<const Movie> parseMovie(QByteArrayView bytes, QString* error) {
  return parseMovie(bytes, ReaderLimits{}, RenderBudget{}, error);
}

std::shared_ptr<const RenderCache> renderCacheOf(const std::shared_ptr<const Movie>& movie) {
  if (!movie) return nullptr;
  if (const auto* deleter = std::get_deleter<PreparedDeleter>(movie)) return {movie, &deleter->prepared->cache};
  return std::make_shared<const RenderCache>(*movie);
}

namespace {

// A movie stays cached while anything still holds it: a closed screen's movies, their shapes and the outlines Qt
// keeps beside each drawn path give their memory back.
struct CachedMovie {
  qint64 size = -1;
  qint64 mtimeMs = 0;
  std::weak_ptr<const Movie> movie;
};

std::mutex cacheMutex;
std::unordered_map<QString, CachedMovie> movieCache;

}  // namespace

std::shared_ptr<const Movie> loadMovieFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile()) return nullptr;
  const QString key = info.absoluteFilePath();
  const qint64 size = info.size();
  const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
  {
    std::lock_guard lock(cacheMutex);
    auto it = movieCache.find(key);
    if (it != movieCache.end() && it->second.size == size && it->second.mtimeMs == mtime)
      if (auto held = it->second.movie.lock()) return held;
  }
  QFile file(key);
  if (size > ReaderLimits{}.maxFileBytes || !file.open(QIODevice::ReadOnly)) return nullptr;
  auto movie = parseMovie(file.readAll());
  if (!movie) return nullptr;
  std::lock_guard lock(cacheMutex);
  std::erase_if(movieCache, [](const auto& entry) { return entry.second.movie.expired(); });
  movieCache[key] = {size, mtime, movie};
  return movie;
}

void clearMovieCache() {
  std::lock_guard lock(cacheMutex);
  movieCache.clear();
}

}  // namespace swf
