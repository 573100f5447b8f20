#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace media {

// Playing time of an MPEG audio file (the narration clips), worked out from its frame headers alone, so that
// a clip can be timed where nothing can decode or sound it. -1 when the data holds no MPEG audio frames.
std::int64_t mp3LengthMs(const QByteArray& data);
std::int64_t mp3LengthMs(const QString& path);  // -1 as well for a missing or unreadable file

}  // namespace media
