// libFuzzer target: any bytes give a caption track without failing, and the track keeps what the caption band
// relies on: cues by start time, each shown for a while, and a lookup that agrees with the cues.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "captions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto track = media::CaptionTrack::fromWebVtt(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  std::int64_t last = -1;
  for (const auto& cue : track.cues()) {
    if (cue.startMs < last || cue.endMs <= cue.startMs || cue.text.isEmpty()) std::abort();
    last = cue.startMs;
    // A cue is shown from its start, unless one that began later covers it; nothing is shown past every end.
    const auto* shown = track.at(cue.startMs);
    if (!shown || shown->startMs < cue.startMs) std::abort();
  }
  // Walking the changes never goes back and ends.
  std::int64_t at = -1;
  for (int steps = 0; steps <= int(2 * track.cues().size()); ++steps) {
    const std::int64_t next = track.nextChange(at);
    if (next < 0) return 0;
    if (next <= at) std::abort();
    at = next;
  }
  std::abort();  // more changes than cue starts and ends
}
