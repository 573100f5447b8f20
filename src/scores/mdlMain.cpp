/*
 * Hands the shared table to the score file's reader.
 */
#include "mdlMain.h"

#include "score_file.h"

namespace scores {

// Unqualified, the name would find this one-argument member instead.
void MdlMain::skorlariOku(const QString& scoreFile) { scores::skorlariOku(SkorTablosu, scoreFile); }

}  // namespace scores
