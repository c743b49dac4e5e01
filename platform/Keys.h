// SPDX-License-Identifier: GPL-3.0-or-later
// Virtual-key codes: the numbers key handlers receive for the keys of a
// keyboard (digits and letters are their ASCII codes).
#pragma once
#include "platform/Types.h"

namespace VirtualKey {
constexpr WORD Backspace = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27, Space = 32;
constexpr WORD PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40;
constexpr WORD Insert = 45, Delete = 46;
constexpr WORD Digit0 = 48;   // .. '9' = 57
constexpr WORD LetterA = 65;  // .. 'Z' = 90
constexpr WORD Numpad0 = 96;  // .. 105
constexpr WORD F1 = 112;      // .. F12 = 123
constexpr WORD F2 = 113, F5 = 116, F9 = 120, F10 = 121, F11 = 122, F12 = 123;
constexpr WORD Menu = 93;  // the context-menu key
constexpr WORD Digit(int d) { return static_cast<WORD>(Digit0 + d); }
constexpr WORD Numpad(int d) { return static_cast<WORD>(Numpad0 + d); }
}  // namespace VirtualKey
