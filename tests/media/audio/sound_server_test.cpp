/*
 * Builds a small machine for each case, from a table of environment variables and a scratch folder
 * of files, and asks soundServerMayAnswer whether a sound server could be found on it. Variables
 * reach the function through a lookup passed in, and system paths are given under the scratch
 * root, so a case can describe both without changing the real environment.
 */
#include "sound_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace {

struct Case {
  const char* what;
  QHash<QString, QString> env;       // "%R" in a value stands for the scratch root
  // An empty value makes an empty file, standing for a socket or for a program without leave to
  // run.
  QHash<QString, QByteArray> files;  // relative to the scratch root; a ".exe" value makes the file executable
  bool mayAnswer;
};

// Each case is one machine: the variables and files the client library would look at, and whether the program may
// find a sound server there. Only a machine with none of them is judged silent.
TEST(SoundServer, FoundWhereverTheClientLibraryWouldLook) {
  // A commented or empty default-server, a file without the execute bit and a local display such
  // as :99 or unix:0 must not count, while localhost:10.0 must.
  const Case cases[] = {
      {"nothing at all: a bare display server", {{"DISPLAY", ":99"}, {"HOME", "%R/home"}}, {}, false},
      {"a named server", {{"PULSE_SERVER", "tcp:teacher-pc"}}, {}, true},
      {"a socket in the session's runtime folder", {{"XDG_RUNTIME_DIR", "%R/xdg"}}, {{"xdg/pulse/native", ""}}, true},
      {"a socket under PULSE_RUNTIME_PATH", {{"PULSE_RUNTIME_PATH", "%R/p"}}, {{"p/native", ""}}, true},
      {"the system-wide server", {}, {{"run/pulse/native", ""}}, true},
      {"an old runtime folder in the home folder",
       {{"HOME", "%R/home"}},
       {{"home/.config/pulse/0123abcd-runtime/native", ""}},
       true},
      {"a default server in the system's client.conf",
       {},
       {{"etc/pulse/client.conf", "; autospawn = no\ndefault-server = tcp:10.0.0.1\n"}},
       true},
      {"only commented out, or left empty",
       {{"HOME", "%R/home"}},
       {{"etc/pulse/client.conf", "; default-server = tcp:10.0.0.1\n# default-server = x\n"},
        {"home/.config/pulse/client.conf", "default-server =\n"}},
       false},
      {"a default server in a client.conf.d file",
       {},
       {{"etc/pulse/client.conf.d/50-lab.conf", "default-server = unix:/srv/pulse\n"}},
       true},
      {"a default server in the user's client.conf",
       {{"HOME", "%R/home"}},
       {{"home/.config/pulse/client.conf", "  default-server=tcp:host\n"}},
       true},
      {"a pulseaudio program to start on demand",
       {{"PATH", "%R/bin:%R/usr/bin"}},
       {{"usr/bin/pulseaudio", ".exe"}},
       true},
      {"a pulseaudio file that cannot run", {{"PATH", "%R/usr/bin"}}, {{"usr/bin/pulseaudio", ""}}, false},
      {"a display forwarded from another machine", {{"DISPLAY", "localhost:10.0"}}, {}, true},
      {"a local display by socket name", {{"DISPLAY", "unix:0"}}, {}, false},
  };
  for (const Case& c : cases) {
    // Made anew and removed on each pass, so no case finds the files of another.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    for (auto it = c.files.begin(); it != c.files.end(); ++it) {
      const QString path = root + '/' + it.key();
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      if (it.value() == ".exe") {
        f.write("#!/bin/sh\n");
        // Added to the permissions already there, since setting this bit alone would drop reading
        // and writing.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
      } else {
        f.write(it.value());
      }
    }
    // A variable missing from the table reads as an empty string. Each %R is replaced, so both
    // folders of %R/bin:%R/usr/bin fall under the root.
    const auto env = [&](const char* name) {
      return QString(c.env.value(QString::fromLatin1(name))).replace(QStringLiteral("%R"), root);
    };
    EXPECT_EQ(media::soundServerMayAnswer(env, root), c.mayAnswer) << c.what;
  }
}

}  // namespace
