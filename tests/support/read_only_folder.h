// A folder made read-only for a child process (for root too), and whole files read and written: what the tests of
// where scores live share.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <functional>

namespace testsupport {

inline constexpr int kCouldNotProtect = 77;

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool canCreateFileIn(const QString& folder) {
  QFile probe(folder + QStringLiteral("/.probe"));
  if (!probe.open(QIODevice::WriteOnly)) return false;
  probe.remove();
  return true;
}

// Makes `folder` read-only for this process: by its permission bits for an ordinary user, and for root (whom
// permission bits do not stop) by a read-only bind mount in a mount namespace of the process's own.
inline bool protect(const QString& folder) {
  const QByteArray dir = QFile::encodeName(folder);
  if (geteuid() != 0) {
    chmod(dir.constData(), 0555);  // may fail on someone else's folder, which this user cannot write anyway
  } else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) != 0 ||
             mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    return false;
  }
  return !canCreateFileIn(folder);
}

// Runs `body` in a child whose view of `folder` is read-only; returns the child's exit status,
// kCouldNotProtect when the folder could not be made read-only here. Neither the permission change nor the
// mount outlives it.
inline int withReadOnlyFolder(const QString& folder, const std::function<int()>& body) {
  const mode_t oldMode = QFileInfo(folder).permissions() & QFileDevice::WriteUser ? 0755 : 0555;
  const pid_t child = fork();
  if (child == -1) return -1;
  if (child == 0) _exit(protect(folder) ? body() : kCouldNotProtect);
  int status = 0;
  const pid_t waited = waitpid(child, &status, 0);
  chmod(QFile::encodeName(folder).constData(), oldMode);
  if (waited != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
}  // namespace testsupport
