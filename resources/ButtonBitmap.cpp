// SPDX-License-Identifier: GPL-3.0-or-later
// "BUTTON": the close, history-back and history-forward buttons of the
// message window, in a raised, a sunken and a greyed look. Drawn in a cool
// blue that sits well on the window's blue panel.
#include <cstring>

#include "platform/Bitmap.h"
#include "resources/Bitmaps.h"

namespace {

struct Rgb {
    std::uint8_t R, G, B;
};

struct Look {
    Rgb Face, Light, Dark, Icon;
    int Shift;  // the icon moves down and right when the button is pressed in
};

constexpr Look kLooks[3] = {
    {{48, 70, 132}, {150, 172, 226}, {14, 20, 52}, {236, 242, 255}, 0},    // raised
    {{30, 46, 98}, {14, 20, 52}, {120, 140, 200}, {210, 222, 255}, 1},     // sunken
    {{78, 80, 92}, {112, 114, 126}, {44, 46, 56}, {136, 138, 150}, 0},     // greyed
};

void Put(TBitmap& b, int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
    std::uint8_t* p = b.ScanLine(y) + 3 * x;
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
}

// A bevelled box over (left, top) .. (left + 10, top + height).
void Box(TBitmap& b, int left, int top, int height, const Look& look) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 10; ++x) {
            Rgb c = look.Face;
            if (y == 0 || x == 0) c = look.Light;
            if (y == height - 1 || x == 9) c = look.Dark;
            Put(b, left + x, top + y, c);
        }
}

// The cross of the close button in a 10 x 10 cell.
void Cross(TBitmap& b, int left, int top, const Look& look) {
    for (int i = 2; i <= 7; ++i) {
        Put(b, left + i + look.Shift, top + i + look.Shift, look.Icon);
        Put(b, left + 9 - i + look.Shift, top + i + look.Shift, look.Icon);
    }
}

// An arrow in a 10 x 35 cell, pointing up (up = true) or down.
void Arrow(TBitmap& b, int left, int top, bool up, const Look& look) {
    // Rows of the upward arrow from its tip: head widening to 6 pixels, then the shaft.
    static constexpr int kHalfWidth[] = {1, 2, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    constexpr int n = sizeof kHalfWidth / sizeof kHalfWidth[0];
    const int first = (35 - n) / 2;
    for (int i = 0; i < n; ++i) {
        const int y = up ? first + i : 34 - first - i;
        for (int x = 5 - kHalfWidth[i]; x < 5 + kHalfWidth[i]; ++x)
            Put(b, left + x + look.Shift, top + y + look.Shift, look.Icon);
    }
}

void DrawButtons(TBitmap& b) {
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(30, 80);
    for (int state = 0; state < 3; ++state) {
        const Look& look = kLooks[state];
        const int left = 10 * state;
        Box(b, left, 0, 10, look);
        Cross(b, left, 0, look);
        Box(b, left, 10, 35, look);
        Arrow(b, left, 10, true, look);
        Box(b, left, 45, 35, look);
        Arrow(b, left, 45, false, look);
    }
}

}  // namespace

bool LoadBitmapResource(const char* name, TBitmap& bitmap) {
    if (!name || std::strcmp(name, "BUTTON") != 0) return false;
    DrawButtons(bitmap);
    return true;
}
