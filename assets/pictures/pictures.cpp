#include "pictures.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initPictureResources() { Q_INIT_RESOURCE(tarvelo_pictures); }

void initPictures() { initPictureResources(); }
