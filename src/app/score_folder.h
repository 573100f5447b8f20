#pragma once

#include <QString>

namespace app {

// The folder that holds "skor.dat": the program's own folder when the program can write there (a copy of the
// program folder on a USB stick or a school share keeps its scores beside it), otherwise the user's data folder
// (an installed copy the user cannot write to), created when needed.
QString scoreFolder(const QString& programFolder, const QString& userDataFolder);

// The user's data folder of the platform for this program (~/.local/share/tarvelo on Linux).
QString userDataFolder();

}  // namespace app
