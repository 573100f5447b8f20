#pragma once

#include <QString>
#include <functional>

namespace media {

// Whether a PulseAudio (or PipeWire) server may answer this program, judged from what the client library would look
// at, without loading it: the PULSE_SERVER variable, a server socket in the usual places, a default-server in a
// client.conf, a pulseaudio program that could be started on demand, or a display on another machine (whose root
// window may name a server). False only when none of these is there: then no sound device can be reached, and the
// program times its clips without loading Qt Multimedia at all.
//
// `env` reads an environment variable (empty when unset); `root` is prefixed to every fixed path, for tests.
bool soundServerMayAnswer(const std::function<QString(const char*)>& env, const QString& root = {});

}  // namespace media
