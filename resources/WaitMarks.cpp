// SPDX-License-Identifier: GPL-3.0-or-later
// The page-wait mark's two animations, rasterised once from their geometry:
// set 0 a white pointer turning clockwise, set 1 the moon waxing from a thin
// crescent to full and waning again. Pixels are 0 (background) or 255.
#include <cmath>

#include "resources/Bitmaps.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 4;  // sub-samples per pixel side; a pixel is set at half coverage

// Which of a pixel's sub-samples lie in the shape; x and y count from the
// cell's centre, y upward (rows are stored bottom row first).
template <class Inside>
std::uint8_t Coverage(int column, int row, Inside inside) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const double x = column + (sx + 0.5) / kSamples - 8.0;
            const double y = row + (sy + 0.5) / kSamples - 8.0;
            if (inside(x, y)) ++hits;
        }
    return 2 * hits >= kSamples * kSamples ? 255 : 0;
}

double Side(double ax, double ay, double bx, double by, double x, double y) {
    return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
}

// (x, y) in the triangle a b c, whichever way round it is given.
bool InTriangle(double ax, double ay, double bx, double by, double cx, double cy, double x, double y) {
    const double d1 = Side(ax, ay, bx, by, x, y), d2 = Side(bx, by, cx, cy, x, y), d3 = Side(cx, cy, ax, ay, x, y);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

void Pointer(std::uint8_t* frame, int k) {
    // Frame k points at k * 45 degrees; shown 0, 7, 6, ... it turns clockwise.
    const double a = k * kPi / 4 - kPi / 2;  // frame 0 points down, at the next page
    const double tx = 6.5 * std::cos(a), ty = 6.5 * std::sin(a);
    const double lx = 5.0 * std::cos(a + 2.4), ly = 5.0 * std::sin(a + 2.4);
    const double rx = 5.0 * std::cos(a - 2.4), ry = 5.0 * std::sin(a - 2.4);
    const double nx = 2.0 * std::cos(a + kPi), ny = 2.0 * std::sin(a + kPi);  // notch at the back
    auto inside = [&](double x, double y) {
        return InTriangle(tx, ty, lx, ly, nx, ny, x, y) || InTriangle(tx, ty, nx, ny, rx, ry, x, y);
    };
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) frame[16 * row + column] = Coverage(column, row, inside);
}

void Moon(std::uint8_t* frame, int k) {
    // Shown 0, 7, 6, ...: display step p = (8 - k) % 8 waxes for p = 0..4 and wanes after.
    static constexpr double kLit[8] = {0.12, 0.3, 0.5, 0.75, 1.0, 0.75, 0.5, 0.3};
    const double lit = kLit[(8 - k) % 8];
    const double r = 6.0, t = 1.0 - 2.0 * lit;  // terminator at x = t * half-chord
    auto inside = [&](double x, double y) {
        const double h2 = r * r - y * y;
        if (x * x + y * y > r * r || h2 <= 0) return false;
        return x >= t * std::sqrt(h2);
    };
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) frame[16 * row + column] = Coverage(column, row, inside);
}

struct Frames {
    TWaitMarkFrames Data{};
    Frames() {
        for (int k = 0; k < 8; ++k) {
            Pointer(Data[0][k], k);
            Moon(Data[1][k], k);
        }
    }
};

}  // namespace

const TWaitMarkFrames& WaitMarkFrames() {
    static const Frames frames;
    return frames.Data;
}
