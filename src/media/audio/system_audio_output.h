#pragma once

#include <memory>

#include "audio_player.h"

namespace media {

// Which sink the system output sounds a clip on. The program always uses Automatic: the sound device through
// Qt Multimedia when there is one, otherwise a silent timer that runs for the clip's length.
enum class SinkChoice { Automatic, QtPlayer, SilentTimer };

std::unique_ptr<AudioOutput> makeSystemAudioOutput(SinkChoice choice);

}  // namespace media
