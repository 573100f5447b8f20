/*
 * Keeps the program's screens, delivers its events and decides when it ends. Screens are made on
 * first request and kept by name, while a separate list holds those now loaded. Handlers run
 * through event(), which counts nesting; controls and windows of an unloaded screen wait in
 * graveyards until the outermost handler has returned, since code still running may be using them.
 * The same final step quits once no screen is loaded.
 */
#include "ui/program.h"

#include <QDir>
#include <algorithm>

#include "media/audio/sound_effects.h"
#include "ui/view.h"

namespace ui {

double SplitMix64::next() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits fit a double exactly, so the result is at least 0 and below 1; a shifted value
  // of 2^52 gives 0.5.
  return double(z >> 11) * 0x1.0p-53;
}

Program::Program(Services services, ScreenFactory factory)
    : services_(std::move(services)),
      factory_(std::move(factory)),
      captionsOn_(services_.captionsOn),
      soundsOn_(services_.soundsOn) {}

void Program::setCaptionsOn(bool on) {
  if (on == captionsOn_) return;
  captionsOn_ = on;
  // captionChanged() must not load or unload a screen, as that would change the list during this
  // loop.
  for (Screen* s : loaded_) s->captionChanged();
}

void Program::loadSounds(const QStringList& backslashNames) {
  if (!services_.effects) return;
  QStringList paths;
  for (const QString& name : backslashNames) paths << path(name);
  services_.effects->load(paths);
}

void Program::playSound(const QString& backslashName) {
  if (soundsOn_ && services_.effects) services_.effects->play(path(backslashName));
}

Program::~Program() = default;

void Program::start() {
  // Set first, so that the program also ends if the first screen is no longer loaded when this
  // event finishes.
  started_ = true;
  event([this] { screen(factory_.first).Show(); });
}

Screen& Program::screen(const QString& name) {
  auto it = screens_.find(name);
  if (it == screens_.end()) it = screens_.emplace(name, factory_.make(*this, name)).first;
  return *it->second;
}

Screen* Program::existing(const QString& name) const {
  auto it = screens_.find(name);
  return it == screens_.end() ? nullptr : it->second.get();
}

// `leave` stands outside the try block, so depth_ still counts this event in the catch: 1 means
// outermost, where the error is reported, and a nested event passes it on. Its destructor lowers
// the count even when the error is rethrown.
void Program::event(const std::function<void()>& handler) {
  ++depth_;
  struct Leave {
    Program& p;
    ~Leave() {
      if (--p.depth_ == 0) p.finishEvent();
    }
  } leave{*this};
  try {
    handler();
  } catch (const RuntimeError& e) {
    if (depth_ > 1 || !services_.runtimeError) throw;
    services_.runtimeError(QString::fromStdString(e.what()));
  }
}

void Program::finishEvent() {
  graveyard_.clear();
  // A window may be the very object whose event is being delivered: let the event loop delete it.
  for (auto& v : viewGraveyard_) v.release()->retire();
  viewGraveyard_.clear();
  // Nothing is loaded before start() either, hence started_; ended_ makes quit run once.
  if (started_ && !ended_ && loaded_.empty()) {
    ended_ = true;
    if (services_.quit) services_.quit();
  }
}

// Leading separators go, so "\a\b" is taken below the folder; those inside the name stay as
// written.
QString Program::path(const QString& backslashName) const {
  QString name = backslashName;
  while (name.startsWith('\\') || name.startsWith('/')) name.remove(0, 1);
  return services_.folder + QDir::separator() + name;
}

QString Program::scoreFile() const {
  const QString& folder = services_.scoreFolder.isEmpty() ? services_.folder : services_.scoreFolder;
  return folder + QDir::separator() + QStringLiteral("skor.dat");
}

void Program::screenLoaded(Screen& s) { loaded_.push_back(&s); }

void Program::screenUnloaded(Screen& s, std::vector<std::unique_ptr<Control>> controls,
                             std::unique_ptr<ScreenView> view) {
  // Must come before finishEvent(), which looks for an empty list.
  loaded_.erase(std::remove(loaded_.begin(), loaded_.end(), &s), loaded_.end());
  if (view) {
    view->detach();
    viewGraveyard_.push_back(std::move(view));
  }
  for (auto& c : controls) graveyard_.push_back(std::move(c));
  // Outside any event nobody else would empty the graveyards, so it is done at once.
  if (depth_ == 0) finishEvent();
}

}  // namespace ui
