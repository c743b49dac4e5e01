// SPDX-License-Identifier: GPL-3.0-or-later
// The program's bitmap resources, drawn by our own code at start: the
// message window's button strip "BUTTON" and the two page-wait animations.
#pragma once
#include <cstdint>

class TBitmap;

// Loads the named bitmap resource into bitmap (24-bit). Names: "BUTTON",
// 30 x 80: three columns of 10 pixels (raised, sunken, greyed), rows 0-10 the
// close button (a cross), 10-45 history back (arrow up), 45-80 history
// forward (arrow down). False, bitmap unchanged, for an unknown name.
bool LoadBitmapResource(const char* name, TBitmap& bitmap);

// The page-wait mark: two sets of 8 frames of 16 x 16 bytes, rows bottom row
// first; 0 leaves the background, any other value v paints (v, v, v). Set 0
// is a pointer turning by 45 degrees a frame, set 1 the phases of the moon.
// The frames are shown in the order 0, 7, 6, ..., 1.
using TWaitMarkFrames = std::uint8_t[2][8][16 * 16];
const TWaitMarkFrames& WaitMarkFrames();
