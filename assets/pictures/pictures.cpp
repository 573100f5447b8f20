#include "pictures.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE must stand outside any namespace.
static void initPictureResources() {
  Q_INIT_RESOURCE(tarvelo_pictures);
  Q_INIT_RESOURCE(tarvelo_picture_sources);
}

void initPictures() { initPictureResources(); }
