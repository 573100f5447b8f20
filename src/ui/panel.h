#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ui {

// A box of the program drawn inside a screen's window, over its picture, in the game's own style: a title, a few
// lines of text, an optional text field and a row of large buttons. It is laid out on the 640 × 480 picture
// (twips, as the controls), so the window draws it at the picture's scale and the pointer reaches it as it
// reaches the controls. It has no window of its own.
//
// A modal panel takes every key and every pointer event of the program until a button closes it; a card (not
// modal) takes only the pointer over its buttons and the keys that move over them or press them, and the screen
// under it goes on hearing everything else.
class Panel {
 public:
  struct Contents {
    QString title{};      // empty: no title row
    QStringList lines{};  // the text, one line each
    QStringList buttons{};
    bool modal = true;
    bool input = false;     // a text field under the text
    int enterButton = -1;   // the button Enter presses (also with no button under the keyboard), -1: none
    int escapeButton = -1;  // the button Esc presses, -1: none
  };

  explicit Panel(Contents contents);

  const Contents& contents() const { return contents_; }
  bool modal() const { return contents_.modal; }
  // The whole panel, its title row, its text lines, its field and its buttons, in twips of the client area.
  QRectF rect() const { return rect_; }
  QRectF titleRect() const { return titleRect_; }
  QRectF lineRect(int i) const;
  QRectF fieldRect() const { return fieldRect_; }
  QRectF buttonRect(int i) const { return buttons_[size_t(i)]; }
  int buttonCount() const { return int(buttons_.size()); }
  // The button under a point of the client area (twips), or -1.
  int buttonAt(double x, double y) const;

  // The button the keyboard or the pointer is on, marked when drawn; -1: none.
  int focus() const { return focus_; }
  void setFocus(int button) { focus_ = button; }
  // The button the pointer went down on, drawn pressed while it is held; -1: none.
  int pressed() const { return pressed_; }
  void setPressed(int button) { pressed_ = button; }
  // What the field holds (the view's text field writes it).
  QString text;

  // The text's pixel size on the picture: 20 px, about 45 px on a 1080-line board.
  static constexpr int kTextPixels = 20;
  static constexpr int kTitlePixels = 22;
  // The font family of every panel, chosen by the game (its labels' font); empty: the application's font.
  static inline QString fontFamily{};

 private:
  Contents contents_;
  QRectF rect_, titleRect_, firstLine_, fieldRect_;
  std::vector<QRectF> buttons_;
  int focus_ = -1;
  int pressed_ = -1;
};

}  // namespace ui
