#pragma once

#include <cstdint>

namespace ui {

// The key codes the screens hear in KeyDown, KeyUp and keyPressed: the Windows virtual-key numbering, which the
// screens' code was written against. Letters and digits are their capital ASCII codes ('A', '0').
namespace key {
constexpr int16_t Backspace = 8;
constexpr int16_t Tab = 9;
constexpr int16_t Enter = 13;  // also the character KeyPress hears for it
constexpr int16_t Shift = 16;
constexpr int16_t Control = 17;
constexpr int16_t Alt = 18;
constexpr int16_t Escape = 27;
constexpr int16_t Space = 32;
constexpr int16_t PageUp = 33;
constexpr int16_t PageDown = 34;
constexpr int16_t End = 35;
constexpr int16_t Home = 36;
constexpr int16_t Left = 37;
constexpr int16_t Up = 38;
constexpr int16_t Right = 39;
constexpr int16_t Down = 40;
constexpr int16_t Insert = 45;
constexpr int16_t Delete = 46;
constexpr int16_t F1 = 112;  // F2 to F24 follow it
}  // namespace key

// The key code of a Qt key (Qt::Key), as the screens hear it.
int16_t keyCodeOf(int qtKey);

}  // namespace ui
