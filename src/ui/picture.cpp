#include "ui/picture.h"

#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QPainter>

namespace ui {
namespace {

QString resourcePath(const QString& resource, const char* suffix) {
  return QStringLiteral(":/pictures/") + resource + QLatin1StringView(suffix);
}

QImage readJpeg(const QString& resource, bool twice) {
  QImage img(resourcePath(resource, twice ? "@2x.jpg" : ".jpg"));
  return img.isNull() ? img : img.convertToFormat(QImage::Format_RGB32);
}

QStringList& vectorPictureFonts() {
  static QStringList files;
  return files;
}

// The fonts the vector sources name, compiled into the program so that a picture drawn large looks exactly like
// its 1x and 2x renderings. Registered only when the first picture is drawn from its source.
void registerPictureFonts() {
  static bool done = false;
  if (done) return;
  done = true;
  for (const QString& file : vectorPictureFonts()) QFontDatabase::addApplicationFont(file);
}

// The vector source drawn at exactly `size`, onto white as the JPEG renderings are.
QImage renderVector(const QString& resource, QSize size) {
  registerPictureFonts();
  QImageReader reader(resourcePath(resource, ".svg"), "svg");
  reader.setScaledSize(size);
  const QImage drawn = reader.read();
  if (drawn.isNull()) return drawn;
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.drawImage(0, 0, drawn);
  return img;
}

}  // namespace

uint32_t PictureHandles::next() {
  next_ += 4;
  if (next_ < kFirst) next_ = kFirst + 4;  // wrapped after a very long run: start again above the low range
  return next_;
}

PictureObject::PictureObject(uint32_t handle, QString source, QString resource)
    : handle_(handle), source_(std::move(source)), resource_(std::move(resource)) {}

QSize PictureObject::pixelSize() const {
  if (pixelSizeKnown_) return pixelSize_;
  static QHash<QString, QSize> sizes;
  auto it = sizes.find(resource_);
  if (it == sizes.end()) {
    QImageReader reader(resourcePath(resource_, ".jpg"));
    it = sizes.insert(resource_, reader.size().isValid() ? reader.size() : QSize());
  }
  pixelSize_ = *it;
  pixelSizeKnown_ = true;
  return pixelSize_;
}

const QImage& PictureObject::image(QSize devicePixels, qreal devicePixelRatio) const {
  if (decoded_.size() == devicePixels && !decoded_.isNull()) {
    if (decoded_.devicePixelRatio() != devicePixelRatio) decoded_.setDevicePixelRatio(devicePixelRatio);
    return decoded_;
  }
  static const QImage none;
  if (devicePixels.isEmpty()) return none;
  std::swap(decoded_, previous_);
  if (decoded_.size() == devicePixels && !decoded_.isNull()) {
    if (decoded_.devicePixelRatio() != devicePixelRatio) decoded_.setDevicePixelRatio(devicePixelRatio);
    return decoded_;
  }
  const QSize natural = pixelSize();
  QImage img;
  if (devicePixels.width() <= natural.width() && devicePixels.height() <= natural.height()) {
    img = readJpeg(resource_, false);
  } else if (devicePixels.width() <= 2 * natural.width() && devicePixels.height() <= 2 * natural.height()) {
    img = readJpeg(resource_, true);
  } else {
    img = renderVector(resource_, devicePixels);
    if (img.isNull()) img = readJpeg(resource_, true);  // no source: the largest rendering, scaled up
  }
  if (!img.isNull() && img.size() != devicePixels)
    img = img.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  img.setDevicePixelRatio(devicePixelRatio);
  decoded_ = img;
  return decoded_;
}

PictureObject::Part PictureObject::part(QSize devicePixels, qreal devicePixelRatio, const QRect& area) const {
  const bool sameSize = !part_.isNull() && partSize_ == devicePixels;
  if (sameSize && partRect_.contains(area)) return {&part_, partRect_.topLeft()};
  const QRect whole(QPoint(), devicePixels);
  const QRect keep = (sameSize ? partRect_ | area : area) & whole;
  const QImage& all = image(devicePixels, devicePixelRatio);
  const bool none = all.isNull();
  if (none || keep == whole) {
    part_ = all;  // shared with the whole picture kept
  } else {
    part_ = all.copy(keep);
    part_.setDevicePixelRatio(devicePixelRatio);
    decoded_ = QImage();  // the whole picture goes (`all` with it): the part is all that is drawn
  }
  partRect_ = none ? whole : keep;
  partSize_ = devicePixels;
  return {&part_, partRect_.topLeft()};
}

Picture makePicture(PictureHandles& handles, const QString& source, const QString& resource) {
  return std::make_shared<PictureObject>(handles.next(), source, resource);
}

void setVectorPictureFonts(QStringList files) { vectorPictureFonts() = std::move(files); }

}  // namespace ui
