// Movies as loaded: each parsed movie paired with its render cache (the painter paths of its shapes), built once
// and shared by every player of the movie.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <memory>

#include "model.h"
#include "reader.h"
#include "render.h"

namespace swf {

// parseMovie() under other limits and budgets than the usual ones.
std::shared_ptr<const Movie> parseMovie(QByteArrayView bytes, const ReaderLimits& limits, const RenderBudget& budget,
                                        QString* error = nullptr);

// The render cache made with a movie by parseMovie() or loadMovieFile(), or, for a movie made otherwise, one built
// now.
std::shared_ptr<const RenderCache> renderCacheOf(const std::shared_ptr<const Movie>& movie);

}  // namespace swf
