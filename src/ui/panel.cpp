/*
 * Lays a panel out once, in the constructor, from its contents. The sums are done in picture
 * pixels, with y moving down the box row by row, and each rectangle is turned into twips as it is
 * stored. Painting and hit testing then use the same stored rectangles, so a button is hit where
 * it is drawn.
 */
#include "ui/panel.h"

#include <algorithm>

#include "ui/definition.h"
#include "ui/picture.h"
#include "ui/units.h"

namespace ui {

namespace {
// Picture pixels. Buttons 52 px high are 117 px on a 1080-line board, wide enough apart for a child's finger.
constexpr double kPad = 20, kTitleRow = 40, kLineRow = 30, kFieldRow = 40, kGap = 16, kButtonHeight = 52;
constexpr double kButtonGap = 24, kMaxButtonWidth = 200;
constexpr double kModalWidth = 560, kCardWidth = 420;

QRectF twips(double x, double y, double w, double h) {
  return {x * kTwipsPerPixel, y * kTwipsPerPixel, w * kTwipsPerPixel, h * kTwipsPerPixel};
}
}  // namespace

Panel::Panel(Contents contents) : contents_(std::move(contents)) {
  const double width = contents_.modal ? kModalWidth : kCardWidth;
  const double titleHeight = contents_.title.isEmpty() ? 0 : kTitleRow;
  const double fieldHeight = contents_.input ? kFieldRow + kGap / 2 : 0;
  // These terms must match the steps y takes below, or the bottom margin is lost. A modal box with
  // a title, one line and a field is 20 + 40 + 30 + 48 + 16 + 52 + 20 = 226 high.
  const double height =
      kPad + titleHeight + kLineRow * double(contents_.lines.size()) + fieldHeight + kGap + kButtonHeight + kPad;
  const double left = (kPictureWidth - width) / 2, top = (kPictureHeight - height) / 2;
  rect_ = twips(left, top, width, height);
  double y = top + kPad;
  titleRect_ = twips(left + kPad, y, width - 2 * kPad, titleHeight);
  y += titleHeight;
  firstLine_ = twips(left + kPad, y, width - 2 * kPad, kLineRow);
  y += kLineRow * double(contents_.lines.size());
  if (contents_.input) {
    fieldRect_ = twips(left + kPad, y + kGap / 4, width - 2 * kPad, kFieldRow);
    y += fieldHeight;
  }
  y += kGap;
  const auto n = double(contents_.buttons.size());
  if (n > 0) {
    // Two buttons in a modal box could be 248 wide and are held to 200; three share 520 - 48 and
    // get about 157 each.
    const double buttonWidth = std::min(kMaxButtonWidth, (width - 2 * kPad - (n - 1) * kButtonGap) / n);
    const double row = n * buttonWidth + (n - 1) * kButtonGap;
    double x = left + (width - row) / 2;
    for (int i = 0; i < contents_.buttons.size(); ++i, x += buttonWidth + kButtonGap)
      buttons_.push_back(twips(x, y, buttonWidth, kButtonHeight));
  }
}

QRectF Panel::lineRect(int i) const { return firstLine_.translated(0, firstLine_.height() * i); }

// A point in the gap between two buttons gives -1.
int Panel::buttonAt(double x, double y) const {
  for (int i = 0; i < buttonCount(); ++i)
    if (buttons_[size_t(i)].contains(x, y)) return i;
  return -1;
}

}  // namespace ui
