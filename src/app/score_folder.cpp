#include "app/score_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace app {

namespace {

// Whether a file can be created in the folder (checked by creating one: permission bits alone do not tell about
// read-only mounts or access lists).
bool canWriteIn(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral("/.tarvelo-write-test-XXXXXX"));
  return probe.open();
}

}  // namespace

QString scoreFolder(const QString& programFolder, const QString& userData) {
  // A copy installed with the system's packages is shared by every user, even when the one playing (root) could
  // write there.
  const bool installed = QDir::cleanPath(programFolder).startsWith(QStringLiteral("/usr/"));
  if (!installed && canWriteIn(programFolder)) return programFolder;
  // An existing score file beside the program that the program cannot rewrite is still the one to show until
  // the first save; the user's own folder takes over from then on.
  QDir().mkpath(userData);
  if (!QFileInfo::exists(userData + QStringLiteral("/skor.dat")) &&
      QFileInfo::exists(programFolder + QStringLiteral("/skor.dat")))
    QFile::copy(programFolder + QStringLiteral("/skor.dat"), userData + QStringLiteral("/skor.dat"));
  return userData;
}

QString userDataFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/tarvelo");
}

}  // namespace app
