#pragma once

// The units the screens are laid out in. Positions and sizes are twips: 15 to the pixel and 20 to the point. Every
// screen is a picture of 640 × 480 pixels, 9600 × 7200 twips, whatever size its window is shown at.

namespace ui {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kTwipsPerPoint = 20;

// The picture of a screen.
inline constexpr int kPictureWidth = 640, kPictureHeight = 480;  // pixels
inline constexpr int kPictureTwipsWidth = kPictureWidth * kTwipsPerPixel;
inline constexpr int kPictureTwipsHeight = kPictureHeight * kTwipsPerPixel;

// The outer width of a screen's window in twips as the screens are laid out: the picture and two borders of 3
// pixels. It stands for the real width where no window reports one.
inline constexpr int kBorderPixels = 3;
inline constexpr float kDefinedScreenWidth = float((kPictureWidth + 2 * kBorderPixels) * kTwipsPerPixel);

constexpr double twipsToPixels(double twips) { return twips / kTwipsPerPixel; }
constexpr double pixelsToTwips(double pixels) { return pixels * kTwipsPerPixel; }
// A font size in points as pixels of the picture, on the twip grid whatever the display's own resolution.
constexpr double pointsToPixels(double points) { return points * double(kTwipsPerPoint) / double(kTwipsPerPixel); }

static_assert(kPictureTwipsWidth == 9600 && kPictureTwipsHeight == 7200 && kDefinedScreenWidth == 9690.0f);

}  // namespace ui
