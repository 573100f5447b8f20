#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace media {

// The captions of a narration clip, read from the WebVTT file beside it (dede1.vtt beside dede1.mp3): when each
// cue is spoken and its text. Only what a caption band shows is kept: cue settings, styling, regions, notes and
// the tags inside a cue's text are passed over.
class CaptionTrack {
 public:
  struct Cue {
    std::int64_t startMs = 0, endMs = 0;  // shown from start up to, not including, end
    QString text;                         // lines joined with '\n', tags taken out, character references resolved
  };

  // A track from a WebVTT file's bytes. Anything that is not WebVTT gives an empty track; a cue whose timing
  // cannot be read is left out and the others kept. Never fails.
  static CaptionTrack fromWebVtt(const QByteArray& bytes);
  // The same from a file; a missing, unreadable or overlong file gives an empty track.
  static CaptionTrack read(const QString& path);
  // Where a clip's captions lie: the clip's path with ".vtt" in place of its extension.
  static QString pathFor(const QString& clipPath);

  bool empty() const { return cues_.empty(); }
  const std::vector<Cue>& cues() const { return cues_; }
  // The cue to show at a time of the clip, or null between cues; where cues overlap, the one that began last.
  const Cue* at(std::int64_t ms) const;
  // The first time after `ms` at which at() may change (a cue begins or ends); -1 when nothing changes any more.
  std::int64_t nextChange(std::int64_t ms) const;

 private:
  std::vector<Cue> cues_;  // by start time
};

}  // namespace media
