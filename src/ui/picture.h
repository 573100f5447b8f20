#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "ui/units.h"

namespace ui {

// Numbers the picture objects of one program. Handles are distinct 32-bit values above a low range that no picture
// gets, so that 0 stays "no picture". They grow by four from 0x1000 because the scenario dumps show them: another
// sequence would change every dump.
class PictureHandles {
 public:
  uint32_t next();

 private:
  static constexpr uint32_t kFirst = 0x1000;
  uint32_t next_ = kFirst;
};

// A picture object: the bitmap a control shows, shared by reference between controls. Two controls that show the
// same object report the same Handle; two objects made from the same picture data never do. The game tells pieces
// and hearts apart by Handle alone.
class PictureObject {
 public:
  // `source` names the definition entry that created the object ("frmOyun.imgMetal"), `resource` the picture data
  // ("game/metal", compiled into the program as :/pictures/game/metal.jpg, @2x.jpg and .svg).
  PictureObject(uint32_t handle, QString source, QString resource);
  PictureObject(const PictureObject&) = delete;
  PictureObject& operator=(const PictureObject&) = delete;

  uint32_t Handle() const { return handle_; }
  const QString& source() const { return source_; }
  const QString& resource() const { return resource_; }

  // Natural size in pixels (read from the picture's header once per resource, without decoding it, and kept by the
  // object: a picture box asks for it at every paint).
  QSize pixelSize() const;
  // The picture drawn at exactly `devicePixels`, tagged with the screen's device-pixel ratio. The 1x and 2x
  // renderings compiled into the program serve every size up to twice the natural one (scaled down smoothly where
  // needed); anything larger, as in full screen, is drawn from the vector source at that very size, so the picture
  // stays sharp at every scale. Made on first use and kept, for the last two sizes asked (a window and full
  // screen, so that switching back and forth draws nothing anew), as long as the object lives: an unloaded screen's
  // pictures give their memory back.
  const QImage& image(QSize devicePixels, qreal devicePixelRatio) const;
  // Of the picture drawn at `devicePixels`, the part that holds `area` (device pixels): a screen's background under
  // a movie that covers nearly all of it keeps only the strip still seen. The part grows to take in every area asked
  // for at that size; `origin` is its top left corner in the whole picture. A null image where there is none.
  struct Part {
    const QImage* image = nullptr;
    QPoint origin;
  };
  Part part(QSize devicePixels, qreal devicePixelRatio, const QRect& area) const;

 private:
  mutable QImage decoded_, previous_;
  mutable QImage part_;
  mutable QRect partRect_;  // where part_ lies in the whole picture, drawn at partSize_
  mutable QSize partSize_;
  mutable QSize pixelSize_;
  mutable bool pixelSizeKnown_ = false;
  uint32_t handle_;
  QString source_;
  QString resource_;
};

using Picture = std::shared_ptr<PictureObject>;

// A new picture object, numbered among the program's.
Picture makePicture(PictureHandles& handles, const QString& source, const QString& resource);

// The font files (resource paths) that the pictures' vector sources name. They are registered when the first
// picture is drawn from its source, so that a program that never draws one never loads them.
void setVectorPictureFonts(QStringList files);

}  // namespace ui
