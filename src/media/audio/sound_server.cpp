/*
 * Judges from environment variables and the file system alone whether a sound server may answer,
 * stopping at the first sign found. A named server and socket files come first, then client
 * configurations, a startable program and a remote display. Nothing is connected to, so a leftover
 * socket file is enough for true.
 */
#include "sound_server.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace media {
namespace {

// A client.conf (or one of a client.conf.d's files) that names a server.
bool namesServer(const QString& path) {
  QFile file(path);
  // A missing or unreadable file names no server, so callers pass paths without checking them
  // first.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  for (QString line; in.readLineInto(&line);) {
    const QString t = line.trimmed();
    // Something must follow the first '=': "default-server = box" counts, a bare "default-server
    // =" does not, nor does a line that opens with a comment sign.
    if (t.startsWith(QLatin1String("default-server")) && t.contains('=') && !t.section('=', 1).trimmed().isEmpty())
      return true;
  }
  return false;
}

bool configNamesServer(const QString& conf) {
  if (namesServer(conf)) return true;
  const QDir d(conf + QStringLiteral(".d"));
  for (const QString& name : d.entryList({QStringLiteral("*.conf")}, QDir::Files))
    if (namesServer(d.filePath(name))) return true;
  return false;
}

bool anyRuntimeSocket(const QString& folder) {
  // Without XDG_RUNTIME_DIR the library keeps its socket in ~/.config/pulse/<machine>-runtime.
  const QDir d(folder);
  for (const QString& name : d.entryList({QStringLiteral("*-runtime")}, QDir::Dirs | QDir::System))
    if (QFileInfo::exists(d.filePath(name) + QStringLiteral("/native"))) return true;
  return false;
}

}  // namespace

bool soundServerMayAnswer(const std::function<QString(const char*)>& env, const QString& root) {
  if (!env("PULSE_SERVER").isEmpty()) return true;

  QStringList sockets;
  if (const QString p = env("PULSE_RUNTIME_PATH"); !p.isEmpty()) sockets << p + QStringLiteral("/native");
  if (const QString x = env("XDG_RUNTIME_DIR"); !x.isEmpty()) sockets << x + QStringLiteral("/pulse/native");
  // Only the fixed paths take `root`; those from the environment are used as they stand. For user
  // 1000 the first is /run/user/1000/pulse/native.
  sockets << root + QStringLiteral("/run/user/%1/pulse/native").arg(getuid())
          << root + QStringLiteral("/run/pulse/native") << root + QStringLiteral("/var/run/pulse/native");
  for (const QString& s : sockets)
    if (QFileInfo::exists(s)) return true;

  const QString home = env("HOME");
  if (!home.isEmpty() &&
      (anyRuntimeSocket(home + QStringLiteral("/.config/pulse")) || anyRuntimeSocket(home + QStringLiteral("/.pulse"))))
    return true;

  QStringList configs{root + QStringLiteral("/etc/pulse/client.conf")};
  if (const QString c = env("PULSE_CLIENTCONFIG"); !c.isEmpty()) configs << c;
  if (const QString c = env("XDG_CONFIG_HOME"); !c.isEmpty()) configs << c + QStringLiteral("/pulse/client.conf");
  if (!home.isEmpty())
    configs << home + QStringLiteral("/.config/pulse/client.conf") << home + QStringLiteral("/.pulse/client.conf");
  for (const QString& c : configs)
    if (configNamesServer(c)) return true;

  // A server the library could start itself.
  for (const QString& dir : env("PATH").split(':', Qt::SkipEmptyParts))
    if (QFileInfo(dir + QStringLiteral("/pulseaudio")).isExecutable()) return true;

  // A display on another machine: its root window may name that machine's server.
  const QString display = env("DISPLAY");
  // The last colon ends the host: "box:0" gives "box" and counts as remote. ":0" has its colon at
  // 0 and a name without one gives -1, so both are local, as are "unix:0" and a socket path.
  const qsizetype colon = display.lastIndexOf(':');
  if (colon > 0) {
    const QString host = display.left(colon);
    if (host != QLatin1String("unix") && !host.startsWith('/')) return true;
  }
  return false;
}

}  // namespace media
