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
#include <vector>

#include "graphics/BGraphic.h"
#include "platform/Bitmap.h"
#include "platform/Clock.h"
#include "platform/Form.h"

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
// One line piece of that blend drawn as a window's paint takes it over, onto
// copy alone: its line piece.Y, where copy holds the screen's rows upside
// down from line copyTop and its columns from copyLeft. A piece outside A's
// and B's area is left alone.
void BlendPiece(const TBitmap& a, const TBitmap& b, int w, TBitmap& copy, int copyLeft, int copyTop,
                const TForm::LinePiece& piece);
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

// A wipe by mask planned once for its whole run, so that a step touches only
// the pixels it can change. A pixel's weight depends on its mask byte and
// the level alone: the plan keeps each pixel's mask byte (one byte a pixel,
// a third of the mask's bytes to read at each step) and the least and
// greatest mask byte of every block of kBlockPixels pixels of a row (a
// block whose pixels all weighed 255 at the step before, or all weigh 0
// now, is left as it is). The mask is read once: a plan holds for a mask
// that does not change during the run.
class MaskWipePlan {
public:
    static constexpr int kBlockPixels = 32;
    static constexpr int kBlocks = (kScreenWidth + kBlockPixels - 1) / kBlockPixels;

    // Over the area a mask blend of these pictures processes.
    MaskWipePlan(const TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask);
    PixelArea Area() const { return Size; }
    // The step from level before to v (before < v): d := blend of A and B at
    // v wherever that can differ from the blend at before; every pixel with
    // before < 0. Returns the blended area in d's lines counted from the
    // area's top line; empty when nothing could change.
    TRect Step(TBitmap& d, const TBitmap& a, const TBitmap& b, int before, int v) const;
    // The same step onto a copy instead of d, in two halves: the pieces of
    // copy it changes (appended to pieces, the area returned as Step returns
    // it), then each piece blended onto copy, in any order. Row r of the
    // area is line copyTop + (Area().Height - 1 - r) of copy, from column
    // copyLeft (the caller makes sure the area fits there).
    TRect Pieces(int before, int v, int copyLeft, int copyTop, std::vector<TForm::LinePiece>& pieces) const;
    void DrawPiece(const TBitmap& a, const TBitmap& b, int v, TBitmap& copy, int copyLeft, int copyTop,
                   const TForm::LinePiece& piece) const;

private:
    PixelArea Size;
    std::vector<std::uint8_t> Bytes;  // the mask bytes: Size.Height rows of Size.Width, counted upward
    std::vector<std::uint8_t> Low, High;  // per row, kBlocks blocks
};

// A same-size copy inside one canvas's bitmap that may overlap itself (the
// rows are walked in the order that reads each before it is overwritten).
// Clipped like TCanvas::CopyRect; reports the changed area through OnChange.
void CopyWithin(TCanvas& canvas, const TRect& dest, const TRect& src);

}  // namespace ScreenSteps
