// SPDX-License-Identifier: GPL-3.0-or-later
// Plain value types shared by the platform layer and the game code.
#pragma once
#include <cstdint>

using byte = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

// A rectangle with exclusive right and bottom edges.
struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

struct TPoint {
    int X = 0, Y = 0;
};

// Canvas colours are 0x00BBGGRR (red in the low byte).
using TColor = std::uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier and button state of an input event.
enum TShiftFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32
};
using TShiftState = unsigned;
