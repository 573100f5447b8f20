// SWF tag codes, shared by the movie reader and by our own movie writer (tools/swfc).
#pragma once

namespace swf {

// The values are the codes stored in the file, so they cannot be renumbered. A record header holds
// the code above six length bits: kShowFrame, with no body, is 1 << 6 = 64.
enum TagCode : int {
  kEnd = 0,
  kShowFrame = 1,
  kDefineShape = 2,
  kPlaceObject = 4,
  kRemoveObject = 5,
  kDefineBits = 6,
  kDefineButton = 7,
  // Images in kDefineBits come without their encoding tables and need these to decode.
  kJpegTables = 8,
  kSetBackgroundColor = 9,
  kDefineFont = 10,
  kDefineText = 11,
  kDoAction = 12,
  kDefineFontInfo = 13,
  kDefineBitsLossless = 20,
  kDefineBitsJpeg2 = 21,
  kDefineShape2 = 22,
  kDefineButtonCxform = 23,
  kPlaceObject2 = 26,
  kRemoveObject2 = 28,
  kDefineShape3 = 32,
  kDefineText2 = 33,
  kDefineButton2 = 34,
  kDefineBitsJpeg3 = 35,
  kDefineBitsLossless2 = 36,
  kDefineEditText = 37,
  // The body nests a tag list closed by its own kEnd, so a kEnd may end just a sprite.
  kDefineSprite = 39,
  kFrameLabel = 43,
  kDefineMorphShape = 46,
  kDefineFont2 = 48,
  kDefineFontInfo2 = 62,
  kPlaceObject3 = 70,
  kDefineFontAlignZones = 73,
  kDefineFont3 = 75,
  kDefineShape4 = 83,
  kDefineMorphShape2 = 84,
  kDefineFontName = 88,
  kDefineBitsJpeg4 = 90,
};

}  // namespace swf
