#pragma once

#include <QString>
#include <vector>

// Screen definitions are data: what a screen contains and how each control starts. Loading a screen creates its
// controls afresh from these records, in the order given (front to back within each layer).

namespace ui {

enum class Kind { Image, PictureBox, Label, TextBox, Frame, Timer, AnimationPlayer, MultimediaControl, ImageList };

enum class MousePointer { Default, UpArrow };

struct ControlDef {
  Kind kind = Kind::Image;
  QString name{};
  int index = -1;  // element index of a control array; -1 for a plain control
  int left = 0, top = 0, width = 0, height = 0;
  bool visible = true;
  QString picture{};      // picture resource ("game/metal"), empty for none
  bool autoSize = false;  // image: stretch off sizes to the picture; picture box: fit to picture; label: fit to text
  bool stretch = false;   // image only
  QString caption{};      // label
  QString font{};         // label font family
  double fontPoints = 0;  // label font size
  int tabIndex = -1;
  int interval = 0;     // timer, milliseconds
  bool enabled = true;  // timer
  MousePointer pointer = MousePointer::Default;
  std::vector<QString> listPictures{};  // image list: picture 1..n
  // Animation player: the movies (files in the program's folder, as the code names them: "\\kc_sol.swf") that the
  // screen's code may load into it, read when its window opens rather than at the first load of each.
  std::vector<QString> movies{};
  std::vector<ControlDef> children{};  // frame contents, in stored order
};

struct ScreenDef {
  QString name{};
  QString caption{};
  QString background;  // picture resource, empty for none
  bool keyPreview = false;
  std::vector<ControlDef> controls;  // stored order, front to back
};

}  // namespace ui
