// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture pictures of the reference frames: flat areas, gradients and
// patterns (they compress well, and each step of a transition shows in
// them), written as PNG and encoded into the program's own picture format
// by kador-tool.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/golden/Golden.h"

namespace golden {

// A rectangle (left, top, right, bottom), as the screens' buttons are given.
struct Box {
    int Left, Top, Right, Bottom;
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

using Colour = std::function<void(int x, int y, std::uint8_t* rgb)>;

// A w x h picture from colour(x, y) (RGB, rows from the top).
Frame Draw(const Colour& colour, int w = 640, int h = 480);

// A night sky, dark blue at the top to violet at the horizon, with a pale moon.
void Night(int x, int y, std::uint8_t* rgb);
// A pale sky over a green field with a checked red and white band.
void Day(int x, int y, std::uint8_t* rgb);
// A mask bright in the middle and darker towards the edges in diamond rings
// of one grey each.
void Diamond(int x, int y, std::uint8_t* rgb);

// A menu screen: a dark teal backdrop with the buttons as framed boxes, the
// k-th (from 0) marked with k + 1 small squares; lit, the boxes are bright.
Frame MenuPicture(const std::vector<Box>& buttons, bool lit);
// The gallery's sheet of 80 x 60 thumbnails, 8 a row, 17 rows: each its
// own colour with as many white squares as its number modulo 5, plus one.
Frame ThumbnailSheet();

// Writes frame as folder/Graphics/NAME (the program's own format, by
// kador-tool encode); false with a failure reported when it cannot.
bool MakePicture(const std::string& folder, const std::string& name, const Frame& frame);

}  // namespace golden
