#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/dialogs.h"
#include "ui/key_repeat.h"
#include "ui/picture.h"
#include "ui/screen.h"

namespace media {
class AudioControl;
class SoundEffects;
}  // namespace media

namespace ui {

// Uniform random values in [0, 1). The game reseeds at the start of every game (Randomize).
class Random {
 public:
  virtual ~Random() = default;
  virtual void Randomize() = 0;
  virtual double Rnd() = 0;
};

// SplitMix64: the generator of both the program (seeded from the clock) and the scenario runner (seeded by script).
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t state = 0) : state_(state) {}
  void seed(uint64_t state) { state_ = state; }
  double next();

 private:
  uint64_t state_;
};

// Creates the window of a loaded screen; absent in the scenario runner.
class ViewFactory {
 public:
  virtual ~ViewFactory() = default;
  virtual std::unique_ptr<ScreenView> create(Screen& screen) = 0;
  // Outer width of a screen's window in twips, borders included.
  virtual float screenWidth(const Screen& screen) const = 0;
};

// The running program: its screens, the program-wide data and the platform services the screens use. All of it is
// used from the one user-interface thread.
class Program {
 public:
  struct Services {
    QString folder;       // the program's folder: movies and clips are found there
    QString scoreFolder;  // where "skor.dat" lives; empty: the program's folder
    Random* random = nullptr;
    Dialogs* dialogs = nullptr;
    KeyRepeat* keyRepeat = nullptr;  // null: a held press does not repeat
    ViewFactory* views = nullptr;    // null: no windows (the scenario runner, tests)
    // What each multimedia control drives, by the control's name; null: players that make no sound.
    std::function<std::unique_ptr<media::AudioControl>(const QString& control)> audio;
    media::SoundEffects* effects = nullptr;  // null: no sound effects
    // How the program starts: showing the narration's captions, playing the sound effects. The keys C and M
    // switch them for the rest of the run.
    bool captionsOn = true;
    bool soundsOn = true;
    std::function<void()> quit;  // the last screen is gone
    // A run-time error of the program reached the outermost event: the program stops. Null: the error is thrown
    // on to the caller (the scenario runner reports it).
    std::function<void(const QString&)> runtimeError;
    // How long a save waits for another copy of the program that is saving into the same folder; empty: the
    // program's own wait of a few seconds. Tests shorten it.
    std::optional<std::chrono::milliseconds> scoreLockWait;
    // Spends a pause inside an event (a save waiting for another copy's lock): the windows keep painting and
    // answering while no input reaches the screens. Null: the thread sleeps.
    std::function<void(std::chrono::milliseconds)> pause;
  };

  // Where the screen objects come from: `make` makes the object of a name on its first use; `first` names the
  // screen the program shows when it starts.
  struct ScreenFactory {
    std::function<std::unique_ptr<Screen>(Program&, const QString& name)> make;
    QString first;
  };
  Program(Services services, ScreenFactory factory);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // What the program does when it starts: load and show its first screen.
  void start();
  bool started() const { return started_; }
  bool ended() const { return ended_; }

  // The screen object of that name, created on first use.
  Screen& screen(const QString& name);
  template <class T>
  T& form(const QString& name) {
    return static_cast<T&>(screen(name));
  }
  Screen* existing(const QString& name) const;
  // Loaded screens, in the order they were loaded.
  const std::vector<Screen*>& loadedScreens() const { return loaded_; }

  // Runs one event of the program. When the outermost event returns, controls unloaded during it are freed and,
  // if no screen is loaded any more, the program ends.
  void event(const std::function<void()>& handler);
  bool inEvent() const { return depth_ > 0; }

  // The program's folder joined with a name that begins with a backslash, such as "\kc_sol.swf": the backslash
  // stands for the separator.
  QString path(const QString& backslashName) const;
  // The path of "skor.dat".
  QString scoreFile() const;
  const Services& services() const { return services_; }
  Random& random() { return *services_.random; }
  // The numbers of this program's picture objects.
  PictureHandles& pictureHandles() { return pictureHandles_; }
  // Captions of the narration: every loaded screen shows or hides its caption at once.
  bool captionsOn() const { return captionsOn_; }
  void setCaptionsOn(bool on);
  // Sound effects: loaded when a screen that plays them opens; played only while they are on.
  bool soundsOn() const { return soundsOn_; }
  void setSoundsOn(bool on) { soundsOn_ = on; }
  void loadSounds(const QStringList& backslashNames);
  void playSound(const QString& backslashName);
  Dialogs& dialogs() { return *services_.dialogs; }

  // Called by the screens.
  void screenLoaded(Screen& s);
  void screenUnloaded(Screen& s, std::vector<std::unique_ptr<Control>> controls, std::unique_ptr<ScreenView> view);

 private:
  void finishEvent();

  Services services_;
  ScreenFactory factory_;
  std::map<QString, std::unique_ptr<Screen>> screens_;
  std::vector<Screen*> loaded_;
  std::vector<std::unique_ptr<Control>> graveyard_;
  std::vector<std::unique_ptr<ScreenView>> viewGraveyard_;
  PictureHandles pictureHandles_;
  int depth_ = 0;
  bool captionsOn_ = true;
  bool soundsOn_ = true;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace ui
