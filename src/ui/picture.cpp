#include "ui/picture.h"

#include <QHash>
#include <QImageReader>

#include "pictures.h"

namespace ui {
namespace {

// Handles grow by four, like the bitmap handles of the platform the game was first written for; any distinct
// 32-bit values would do.
uint32_t nextHandle() {
  static uint32_t next = 0x1000;
  next += 4;
  if (next < 0x1000) next = 0x1004;  // wrapped after a very long run: start again above the low range
  return next;
}

QString resourcePath(const QString& resource, bool twice) {
  static const bool registered = (initPictures(), true);
  (void)registered;
  return QStringLiteral(":/pictures/") + resource + (twice ? QStringLiteral("@2x.jpg") : QStringLiteral(".jpg"));
}

}  // namespace

PictureObject::PictureObject(QString source, QString resource)
    : handle_(nextHandle()), source_(std::move(source)), resource_(std::move(resource)) {}

QSize PictureObject::pixelSize() const {
  static QHash<QString, QSize> sizes;
  auto it = sizes.find(resource_);
  if (it == sizes.end()) {
    QImageReader reader(resourcePath(resource_, false));
    it = sizes.insert(resource_, reader.size().isValid() ? reader.size() : QSize());
  }
  return *it;
}

const QImage& PictureObject::image(qreal devicePixelRatio) const {
  const bool twice = devicePixelRatio > 1.25;
  if (decoded_.isNull() || (decoded_.devicePixelRatio() > 1.25) != twice) {
    QImage img(resourcePath(resource_, twice));
    if (img.isNull() && twice) img = QImage(resourcePath(resource_, false));
    if (!img.isNull()) {
      img = img.convertToFormat(QImage::Format_RGB32);
      if (twice && img.width() == 2 * pixelSize().width()) img.setDevicePixelRatio(2.0);
    }
    decoded_ = img;
  }
  return decoded_;
}

Picture makePicture(const QString& source, const QString& resource) {
  return std::make_shared<PictureObject>(source, resource);
}

}  // namespace ui
