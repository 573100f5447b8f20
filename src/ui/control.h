#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "ui/definition.h"
#include "ui/picture.h"

class QTimer;

namespace media {
class AudioControl;
class CaptionTrack;
}  // namespace media

namespace ui {

class Screen;

// A run-time error of the program (a missing array element, an element created twice): the program stops.
class RuntimeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One control of a loaded screen. Positions and sizes are twips, relative to the client area of the container (the
// screen or a frame), read and written as 32-bit floating-point values like the game's own variables.
class Control {
 public:
  Control(Screen& screen, Control* frame, const ControlDef& def);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Screen& screen() const { return screen_; }
  Control* frame() const { return frame_; }  // the frame that contains the control, or null
  const QString& name() const { return name_; }
  std::optional<int16_t> index() const { return index_; }
  Kind kind() const { return kind_; }
  const ControlDef& definition() const { return def_; }
  // Windowed controls have a window of their own and lie above every windowless control of their container.
  bool windowed() const;
  // Timers and image lists have no place on the screen.
  bool placed() const { return kind_ != Kind::Timer && kind_ != Kind::ImageList; }
  QString displayName() const;  // "imgCop 3" or "Label1"

  float Left() const { return left_; }
  float Top() const { return top_; }
  float Width() const { return width_; }
  float Height() const { return height_; }
  void setLeft(float v) { move(v, top_); }
  void setTop(float v) { move(left_, v); }
  void move(float left, float top);
  void resize(float width, float height);
  QRectF rect() const { return {left_, top_, width_, height_}; }

  bool Visible() const { return visible_; }
  void setVisible(bool v);
  // Drawn and given events only when it and every frame around it are visible.
  bool shown() const;

  // Images and picture boxes.
  const Picture& picture() const { return picture_; }
  void setPicture(Picture p);
  bool stretch() const { return def_.stretch; }

  // Brings the control to the front of its layer (ZOrder 0).
  void ZOrder(int position = 0);

  // Frames: the contained controls in stored order, and their two layers front to back.
  std::vector<Control*> children;
  std::vector<Control*> windowedChildren, windowlessChildren;

 protected:
  friend class Screen;
  void changed(const QRectF& before);

  Screen& screen_;
  Control* frame_;
  const ControlDef& def_;
  QString name_;
  std::optional<int16_t> index_;
  Kind kind_;
  float left_, top_, width_, height_;
  bool visible_;
  Picture picture_;
};

class Label : public Control {
 public:
  Label(Screen& screen, Control* frame, const ControlDef& def);
  const QString& Caption() const { return caption_; }
  void setCaption(const QString& text);
  // The text as it fits in `width` twips in the label's font: whole when it fits, otherwise cut and ended with
  // "…". Whole where no fonts are at hand.
  QString fitted(const QString& text, float width) const;

 private:
  void fitToText();
  QString caption_;
};

class Timer : public Control {
 public:
  using Control::Control;
  bool Enabled() const { return enabled_; }
  void setEnabled(bool on);
  int Interval() const { return def_.interval; }
  std::function<void(bool)> onEnabledChanged;  // the clock that drives the timer

 private:
  bool enabled_ = def_.enabled;
};

class AnimationPlayer : public Control {
 public:
  using Control::Control;
  // Replaces the shown movie; it starts at once and loops. A movie that cannot be read shows an empty player.
  void LoadMovie(int layer, const QString& url);
  const QString& movie() const { return movie_; }
  int movieLoads() const { return loads_; }
  std::function<void(const QString&)> onMovie;  // the view that plays it

 private:
  QString movie_;
  int loads_ = 0;
};

class MultimediaControl : public Control {
 public:
  MultimediaControl(Screen& screen, Control* frame, const ControlDef& def);
  ~MultimediaControl() override;
  void setDeviceType(const QString& v);
  void setFileName(const QString& v);
  void setCommand(const QString& v);
  // Beside the words: hold the playing clip, go on from where it was held, whether it is held, and where it is
  // (milliseconds from its start; -1 with no clip open).
  void pause();
  void resume();
  bool paused() const;
  int64_t position() const;

  // The cue of the open clip's captions at the point the clip has reached: it comes with its cue, stays while the
  // clip is paused, and goes between cues, at the end of the clip and when the clip is closed. Empty when the clip
  // has no captions (no readable .vtt beside it) or its position is not known.
  const QString& caption() const { return caption_; }

 private:
  void followClip();

  std::unique_ptr<media::AudioControl> player_;
  QString trackClip_;  // the clip whose captions are read
  std::unique_ptr<media::CaptionTrack> track_;
  QString caption_;
  std::unique_ptr<QTimer> cueTimer_;  // wakes at the next change of cue while the clip plays
};

class ImageList : public Control {
 public:
  ImageList(Screen& screen, Control* frame, const ControlDef& def);
  // Picture i of the list, from 1.
  const Picture& ListImages(int i) const;

 private:
  std::vector<Picture> pictures_;
};

std::unique_ptr<Control> makeControl(Screen& screen, Control* frame, const ControlDef& def);

}  // namespace ui
