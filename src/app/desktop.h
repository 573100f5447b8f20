#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

#include "media/audio/sound_effects.h"
#include "ui/panel_dialogs.h"
#include "ui/program.h"
#include "ui/view.h"
#include "ui/widget_dialogs.h"

namespace app {

// The program's own random numbers: SplitMix64, reseeded from the clock at the start of every game.
class ClockRandom : public ui::Random {
 public:
  ClockRandom();
  void Randomize() override;
  double Rnd() override { return gen_.next(); }

 private:
  ui::SplitMix64 gen_;
};

// A held press repeats on a timer at the platform's keyboard auto-repeat pace: the first repeat after the delay,
// then one every interval.
class TimerKeyRepeat : public ui::KeyRepeat {
 public:
  explicit TimerKeyRepeat(ui::RepeatRate rate);
  void start(std::function<void()> repeat, bool atOnce) override;
  void stop() override;

 private:
  ui::RepeatRate rate_;
  QTimer timer_;
  std::function<void()> repeat_;
};

// A pause of the program inside an event: the event loop goes on for `duration`, so that the windows paint (their
// movies too) and answer the window system, while the keyboard and the mouse wait for the pause to end (a press
// is not lost, it comes after). Closing a window is refused, as while a box is open.
void pauseAnswering(std::chrono::milliseconds duration);

// The platform of the real program: windows, the boxes drawn inside them, the system's sound (clips and effects),
// clock-seeded random numbers; movies, clips and sounds from the folder of the executable, "skor.dat" from
// `scoreFolder`.
struct Desktop {
  explicit Desktop(const QString& scoreFolder, ui::Random* random = nullptr);
  ClockRandom clockRandom;
  ui::PanelDialogs dialogs;  // set its program once the program exists
  ui::WidgetViews views;
  TimerKeyRepeat keyRepeat;
  std::unique_ptr<media::SoundEffects> effects;
  ui::Program::Services services;
};

}  // namespace app
