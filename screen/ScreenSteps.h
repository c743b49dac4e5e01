// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel work and the pacing of the screen's timed sequences, shared by
// the transitions, the scroll and the benchmarks.
//
// A pixel step works on the 24-bit rows of the pictures directly: row r
// counts lines upward from the bottom line (r = height - 1 - y), each
// picture stepped by its own row step. A blend of X and Y with weight w is
// MulTable[255 - w][X] + MulTable[w][Y] for every colour byte, computed as
// the tables' arithmetic (BGraphic::Mul) so that it runs as vector code.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "graphics/BGraphic.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"

namespace ScreenSteps {

// A rectangle from wide coordinates, each limited to +-2^29 so that widths
// and sums computed from it cannot overflow.
TRect ClampRect(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);

// An absolute schedule: each step moves the deadline on by its interval;
// after a step the thread sleeps only what it is ahead of the deadline, so a
// slow step is followed by shorter sleeps. Elapsed time is taken modulo 2^32,
// so a wrap of the tick counter is harmless.
class StepSchedule {
public:
    StepSchedule() { Restart(); }
    void Restart() {
        Start = Clock::GetTickCount();
        Deadline = 0;
    }
    void Advance(std::uint32_t ms) { Deadline += ms; }
    std::uint32_t Elapsed() const { return Clock::GetTickCount() - Start; }
    std::uint32_t DeadlineMs() const { return Deadline; }
    // Sleeps the difference when elapsed is below the deadline; true if it was.
    bool SleepIfAhead(std::uint32_t elapsed) const {
        if (elapsed >= Deadline) return false;
        Clock::Sleep(Deadline - elapsed);
        return true;
    }

private:
    std::uint32_t Start = 0;
    std::uint32_t Deadline = 0;
};

// Row r of a picture counted upward from its bottom line.
inline std::uint8_t* Row(TBitmap& b, int r) {
    return b.Bits() + static_cast<std::size_t>(r) * static_cast<std::size_t>(b.Stride());
}
inline const std::uint8_t* Row(const TBitmap& b, int r) {
    return b.Bits() + static_cast<std::size_t>(r) * static_cast<std::size_t>(b.Stride());
}

// The area a pixel step processes: 640 x 480, less where a picture is smaller.
struct PixelArea {
    int Width = 0, Height = 0;
};
PixelArea CommonArea(std::initializer_list<const TBitmap*> pictures);

// The four dissolve orders, indexed [mode][r mod 16][x mod 16]; every entry is
// the step 1..16 at which that pixel changes.
extern const std::uint8_t DitherMatrices[4][16][16];

// The noise of the noise fade: one running index into the noise bytes for the
// whole transition, advanced per byte written; after each completed line an
// index of 2335 or more jumps to rand() mod 640.
struct NoiseSource {
    const std::uint8_t* Bytes = nullptr;  // 4255 bytes
    int Index = 0;
    std::uint32_t* RandState = nullptr;  // the run-time library's rand() state
};
// The run-time library's rand(): x = x * 22695477 + 1, bits 16..30.
constexpr int NextRand(std::uint32_t& state) {
    state = state * 22695477u + 1u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// The generator's state after its first n draws from the start state 1.
constexpr std::uint32_t RandStateAfter(int n) {
    std::uint32_t x = 1;
    for (int i = 0; i < n; ++i) NextRand(x);
    return x;
}

// D := blend of A and B with weight w (0..255).
void Blend(TBitmap& d, const TBitmap& a, const TBitmap& b, int w);
// D := blend of A and the byte c (fading out to a colour).
void BlendToColour(TBitmap& d, const TBitmap& a, int c, int w);
// D := blend of the byte c and B (fading in from a colour).
void BlendFromColour(TBitmap& d, int c, const TBitmap& b, int w);
// D := blend of A and the noise; D := blend of the noise and B.
void BlendToNoise(TBitmap& d, const TBitmap& a, NoiseSource& noise, int w);
void BlendFromNoise(TBitmap& d, NoiseSource& noise, const TBitmap& b, int w);
// Copies from B into D the pixels whose dissolve entry of mode (0..3) is step.
void Dissolve(TBitmap& d, const TBitmap& b, int mode, int step);
// D := blend of A and B with the weight MaskTable[v][m] per pixel, m being
// the blue byte of the mask pixel.
void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v);

// The rows [First, Last) of a pixel step (counted upward, as Row counts).
struct RowSpan {
    int First = 0, Last = 0;
    bool Empty() const { return First >= Last; }
};
// The least and greatest byte of each row of a mask, over the area a mask
// blend of these pictures processes.
struct MaskRowBounds {
    int Rows = 0;
    std::uint8_t Low[kScreenHeight] = {}, High[kScreenHeight] = {};
};
MaskRowBounds BoundsOfMask(const TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask);
// The rows a mask blend at level v can change from one at level before
// (before <= v): a row whose bytes all weigh 0 at v weighed 0 before, one
// whose bytes all weighed 255 before weighs 255 at v; the others.
RowSpan MaskChangedRows(const MaskRowBounds& bounds, int before, int v);
// MaskBlend over rows only.
void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v, RowSpan rows);

// A same-size copy inside one canvas's bitmap that may overlap itself (the
// rows are walked in the order that reads each before it is overwritten).
// Clipped like TCanvas::CopyRect; reports the changed area through OnChange.
void CopyWithin(TCanvas& canvas, const TRect& dest, const TRect& src);

}  // namespace ScreenSteps
