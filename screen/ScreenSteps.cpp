// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel kernels of the transitions and the overlap-safe copy of the scroll.
#include "screen/ScreenSteps.h"

#include <algorithm>
#include <cstring>

#include "graphics/BGraphic.h"

namespace ScreenSteps {

namespace {

// Does the pixel work behind dissolves and scrolling by writing bitmap rows directly.
// DitherMatrices gives each pixel of a 16 x 16 cell a step number, DissolveColumns turns that
// round into column lists, and Dissolve walks those lists to copy one step's pixels. Steps 1 to 16
// together replace the whole common area, so the caller must keep the target between steps and
// leave none out. CopyWithin shifts a rectangle inside one bitmap, and ClampRect and CommonArea
// supply bounds for such work.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 29;

inline int Limit(std::int64_t v) {
    // The clamp runs in 64 bits, before the cast could cut anything off. Two limited values differ
    // by at most 2^30, which fits in an int.
    return static_cast<int>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit));
}

// Per dissolve mode, row class and step: the columns 0..15 of that step.
struct DissolveColumns {
    // Steps run from 1 to 16, hence 17 slots with slot 0 unused. Row 0 of mode 1 holds a 2 at
    // columns 0 and 11, so step 2 there has Count 2 and the list {0, 11}, while step 1 has Count
    // 0.
    std::uint8_t Count[4][16][17];
    std::uint8_t Column[4][16][17][16];
    DissolveColumns() : Count{}, Column{} {
        for (int m = 0; m < 4; ++m)
            for (int r = 0; r < 16; ++r)
                for (int x = 0; x < 16; ++x) {
                    const int s = DitherMatrices[m][r][x];
                    // Count doubles as the write position, so it must start at zero; each list
                    // comes out in ascending order.
                    Column[m][r][s][Count[m][r][s]++] = static_cast<std::uint8_t>(x);
                }
    }
};

}  // namespace

// Mode 0: vertical stripes thickening to the right; mode 1: a scattered
// order; mode 2: diamonds growing from the centre of each cell; mode 3: a
// clockwise sweep around the centre of each cell.
const std::uint8_t DitherMatrices[4][16][16] = {
    // mode 0: x mod 16 + 1
    {
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
        { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15, 16},
    },
    // mode 1
    {
        { 2, 14,  3, 15, 10,  5, 11,  7, 14,  3, 15,  2,  7, 10,  5, 11},
        {10,  5, 11,  7,  4, 16,  1, 13,  5, 11,  7, 10, 13,  4, 16,  1},
        { 4, 16,  1, 13, 12,  8,  9,  6, 16,  1, 13,  4,  6, 12,  8,  9},
        {12,  8,  9,  6,  2, 14,  3, 15,  8,  9,  6, 12, 15,  2, 14,  3},
        {11,  2, 14,  3, 15, 10,  5, 11,  7, 14,  3, 15,  2,  7, 10,  5},
        { 1, 10,  5, 11,  7,  4, 16,  1, 13,  5, 11,  7, 10, 13,  4, 16},
        { 9,  4, 16,  1, 13, 12,  8,  9,  6, 16,  1, 13,  4,  6, 12,  8},
        { 3, 12,  8,  9,  6,  2, 14,  3, 15,  8,  9,  6, 12, 15,  2, 14},
        {10,  5, 11,  7,  4, 16,  1, 13,  5, 11,  7, 10, 13,  4, 16,  1},
        { 4, 16,  1, 13, 12,  8,  9,  6, 16,  1, 13,  4,  6, 12,  8,  9},
        {12,  8,  9,  6,  2, 14,  3, 15,  8,  9,  6, 12, 15,  2, 14,  3},
        {11,  2, 14,  3, 15, 10,  5, 11,  7, 14,  3, 15,  2,  7, 10,  5},
        { 1, 10,  5, 11,  7,  4, 16,  1, 13,  5, 11,  7, 10, 13,  4, 16},
        { 9,  4, 16,  1, 13, 12,  8,  9,  6, 16,  1, 13,  4,  6, 12,  8},
        { 3, 12,  8,  9,  6,  2, 14,  3, 15,  8,  9,  6, 12, 15,  2, 14},
        { 2, 14,  3, 15, 10,  5, 11,  7, 14,  3, 15,  2,  7, 10,  5, 11},
    },
    // mode 2: min(16, |r - 7| + |x - 8| + 1)
    {
        {16, 15, 14, 13, 12, 11, 10,  9,  8,  9, 10, 11, 12, 13, 14, 15},
        {15, 14, 13, 12, 11, 10,  9,  8,  7,  8,  9, 10, 11, 12, 13, 14},
        {14, 13, 12, 11, 10,  9,  8,  7,  6,  7,  8,  9, 10, 11, 12, 13},
        {13, 12, 11, 10,  9,  8,  7,  6,  5,  6,  7,  8,  9, 10, 11, 12},
        {12, 11, 10,  9,  8,  7,  6,  5,  4,  5,  6,  7,  8,  9, 10, 11},
        {11, 10,  9,  8,  7,  6,  5,  4,  3,  4,  5,  6,  7,  8,  9, 10},
        {10,  9,  8,  7,  6,  5,  4,  3,  2,  3,  4,  5,  6,  7,  8,  9},
        { 9,  8,  7,  6,  5,  4,  3,  2,  1,  2,  3,  4,  5,  6,  7,  8},
        {10,  9,  8,  7,  6,  5,  4,  3,  2,  3,  4,  5,  6,  7,  8,  9},
        {11, 10,  9,  8,  7,  6,  5,  4,  3,  4,  5,  6,  7,  8,  9, 10},
        {12, 11, 10,  9,  8,  7,  6,  5,  4,  5,  6,  7,  8,  9, 10, 11},
        {13, 12, 11, 10,  9,  8,  7,  6,  5,  6,  7,  8,  9, 10, 11, 12},
        {14, 13, 12, 11, 10,  9,  8,  7,  6,  7,  8,  9, 10, 11, 12, 13},
        {15, 14, 13, 12, 11, 10,  9,  8,  7,  8,  9, 10, 11, 12, 13, 14},
        {16, 15, 14, 13, 12, 11, 10,  9,  8,  9, 10, 11, 12, 13, 14, 15},
        {16, 16, 15, 14, 13, 12, 11, 10,  9, 10, 11, 12, 13, 14, 15, 16},
    },
    // mode 3
    {
        {15, 15, 15, 15, 16, 16, 16, 16,  1,  1,  1,  1,  2,  2,  2,  3},
        {14, 15, 15, 15, 15, 16, 16, 16,  1,  1,  1,  2,  2,  2,  3,  3},
        {14, 14, 15, 15, 15, 16, 16, 16,  1,  1,  1,  2,  2,  3,  3,  3},
        {14, 14, 14, 15, 15, 15, 16, 16,  1,  1,  2,  2,  3,  3,  3,  3},
        {13, 14, 14, 14, 14, 15, 16, 16,  1,  1,  2,  2,  3,  3,  3,  4},
        {13, 13, 13, 14, 14, 14, 15, 16,  1,  2,  2,  3,  3,  4,  4,  4},
        {13, 13, 13, 13, 13, 14, 14, 16,  1,  2,  3,  4,  4,  4,  4,  4},
        {13, 13, 13, 13, 13, 13, 13, 14,  2,  4,  4,  4,  4,  4,  4,  4},
        {12, 12, 12, 12, 12, 12, 12, 10,  6,  5,  5,  5,  5,  5,  5,  5},
        {12, 12, 12, 12, 12, 11, 10,  9,  8,  6,  6,  5,  5,  5,  5,  5},
        {12, 12, 12, 11, 11, 10, 10,  9,  8,  7,  6,  6,  6,  5,  5,  5},
        {12, 11, 11, 11, 10, 10,  9,  9,  8,  8,  7,  6,  6,  6,  6,  5},
        {11, 11, 11, 11, 10, 10,  9,  9,  8,  8,  7,  7,  7,  6,  6,  6},
        {11, 11, 11, 10, 10,  9,  9,  9,  8,  8,  8,  7,  7,  7,  6,  6},
        {11, 11, 10, 10, 10,  9,  9,  9,  8,  8,  8,  7,  7,  7,  7,  6},
        {11, 10, 10, 10,  9,  9,  9,  9,  8,  8,  8,  8,  7,  7,  7,  7},
    },
};

TRect ClampRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    // Each edge is limited on its own, so a rectangle far outside collapses to an empty one
    // instead of wrapping round. It is not cut to the screen.
    return TRect{Limit(left), Limit(top), Limit(right), Limit(bottom)};
}

PixelArea CommonArea(std::initializer_list<const TBitmap*> pictures) {
    // Starts from the screen size and only shrinks: pictures of 640 x 480 and 320 x 600 give 320 x
    // 480.
    PixelArea area{kScreenWidth, kScreenHeight};
    for (const TBitmap* p : pictures) {
        // The row code steps three bytes per pixel, so one picture of another format empties the
        // area and the caller's loops do nothing.
        if (p->PixelFormat() != TPixelFormat::pf24bit) return PixelArea{};
        area.Width = std::min(area.Width, p->Width());
        area.Height = std::min(area.Height, p->Height());
    }
    return area;
}

void Dissolve(TBitmap& d, const TBitmap& b, int mode, int step) {
    static const DissolveColumns columns;
    if (mode < 0 || mode > 3 || step < 1 || step > 16) return;
    const PixelArea area = CommonArea({&d, &b});
    // r counts from the bottom line in both pictures, so pictures of different heights are aligned
    // at their bottom edges and matrix row 0 falls on the lowest line.
    for (int r = 0; r < area.Height; ++r) {
        const int count = columns.Count[mode][r & 15][step];
        const std::uint8_t* list = columns.Column[mode][r & 15][step];
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* in = Row(b, r);
        for (int x0 = 0; x0 < area.Width; x0 += 16)
            for (int k = 0; k < count; ++k) {
                // In mode 0, step 3 owns only column 2, giving x = 2, 18, 34 and so on. The last
                // cell can stick out: at width 100 it starts at 96, so its columns from 4 up are
                // skipped.
                const int x = x0 + list[k];
                if (x >= area.Width) continue;
                std::memcpy(out + x * 3, in + x * 3, 3);
            }
    }
}

void CopyWithin(TCanvas& canvas, const TRect& dest, const TRect& src) {
    TBitmap& bmp = canvas.Bitmap();
    if (bmp.PixelFormat() != TPixelFormat::pf24bit) return;
    const int w0 = dest.Width(), h0 = dest.Height();
    // Sizes must match exactly, as rows are moved without scaling; otherwise nothing is copied and
    // OnChange is not called.
    if (w0 <= 0 || h0 <= 0 || src.Width() != w0 || src.Height() != h0) return;
    // Clip both rectangles together.
    const int dx0 = std::max({0, -dest.Left, -src.Left});
    const int dy0 = std::max({0, -dest.Top, -src.Top});
    // The larger overhang is cut from both rectangles, so pixels stay paired. On a wide enough
    // bitmap, dest.Left = -10, src.Left = 0 and a width of 100 give dx0 = 10, w = 90, dl = 0 and
    // sl = 10.
    const int w = std::min({w0 - dx0, bmp.Width() - (dest.Left + dx0), bmp.Width() - (src.Left + dx0)});
    const int h = std::min({h0 - dy0, bmp.Height() - (dest.Top + dy0), bmp.Height() - (src.Top + dy0)});
    if (w <= 0 || h <= 0) return;
    const int dl = dest.Left + dx0, dt = dest.Top + dy0, sl = src.Left + dx0, st = src.Top + dy0;
    const bool upward = dt > st;  // moving down: start with the lowest row
    for (int k = 0; k < h; ++k) {
        const int y = upward ? h - 1 - k : k;
        std::memmove(bmp.ScanLine(dt + y) + dl * 3, bmp.ScanLine(st + y) + sl * 3, static_cast<std::size_t>(w) * 3);
    }
    // The rows were written without the canvas's drawing calls, so the change has to be reported
    // here, as the clipped target rectangle.
    if (canvas.OnChange) canvas.OnChange(TRect{dl, dt, dl + w, dt + h});
}

}  // namespace ScreenSteps
