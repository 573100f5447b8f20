/*
 * Keeps one effect per WAV path, filled by load() and played by play(). The first load() settles
 * whether a sound device answers; without one the table stays empty. play() only looks a path up,
 * so one that was not loaded is skipped.
 */
#include "sound_effects.h"

#include <QHash>

#include "qt_audio.h"
#include "sound_server.h"

namespace media {

namespace {

class SystemSoundEffects final : public SoundEffects {
 public:
  void load(const QStringList& paths) override {
    if (!deviceAnswers()) return;
    for (const QString& path : paths)
      if (!effects_.contains(path)) effects_.insert(path, std::shared_ptr<Effect>(qtAudio()->effect(path)));
  }

  void play(const QString& path) override {
    const auto found = effects_.constFind(path);
    if (found != effects_.constEnd() && *found) (*found)->play();
  }

 private:
  // Asked once, when the first effects are loaded: the game screen opens, not the program.
  bool deviceAnswers() {
    // The first answer stands for this object's life, so a device that appears later is not
    // noticed.
    if (!asked_) {
      asked_ = true;
      const bool server = soundServerMayAnswer([](const char* name) { return qEnvironmentVariable(name); });
      const QtAudio* qt = server ? qtAudio() : nullptr;
      answers_ = qt && qt->effect && qt->hasOutput();
    }
    return answers_;
  }

  bool asked_ = false, answers_ = false;
  QHash<QString, std::shared_ptr<Effect>> effects_;
};

}  // namespace

std::unique_ptr<SoundEffects> makeSystemSoundEffects() { return std::make_unique<SystemSoundEffects>(); }

}  // namespace media
