// SPDX-License-Identifier: GPL-3.0-or-later
// The blend kernels of the fades, the cross-fade and the mask wipe. Each
// colour byte is MulTable[255 - w][x] + MulTable[w][y] (ScreenSteps.h),
// computed as the tables' arithmetic so that the loops become vector code.
#include <algorithm>

#include "graphics/BGraphic.h"
#include "platform/VectorClones.h"
#include "screen/ScreenSteps.h"

// Copies of a kernel for processors with wider vectors or byte shuffles.
#define KADOR_VECTOR_CLONES KADOR_CLONES_SHUFFLE

namespace ScreenSteps {

namespace {

inline unsigned Weight(int w) { return static_cast<unsigned>(std::clamp(w, 0, 255)); }

// out[i] := Mul(wa, a[i]) + Mul(wb, b[i]) for n bytes.
KADOR_VECTOR_CLONES
void BlendBytes(std::uint8_t* out, const std::uint8_t* a,
                       const std::uint8_t* b, unsigned wa, unsigned wb, int n) {
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(BGraphic::Mul(wa, a[i]) + BGraphic::Mul(wb, b[i]));
}

// out[i] := Mul(w, a[i]) + add for n bytes.
KADOR_VECTOR_CLONES
void BlendBytesWith(std::uint8_t* out, const std::uint8_t* a, unsigned w,
                           std::uint8_t add, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(BGraphic::Mul(w, a[i]) + add);
}

}  // namespace

void Blend(TBitmap& d, const TBitmap& a, const TBitmap& b, int w) {
    const PixelArea area = CommonArea({&d, &a, &b});
    const unsigned wb = Weight(w), wa = 255 - wb;
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) BlendBytes(Row(d, r), Row(a, r), Row(b, r), wa, wb, n);
}

void BlendToColour(TBitmap& d, const TBitmap& a, int c, int w) {
    const PixelArea area = CommonArea({&d, &a});
    const unsigned wc = Weight(w);
    const std::uint8_t add = BGraphic::Mul(wc, static_cast<unsigned>(c & 0xFF));
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) BlendBytesWith(Row(d, r), Row(a, r), 255 - wc, add, n);
}

void BlendFromColour(TBitmap& d, int c, const TBitmap& b, int w) {
    const PixelArea area = CommonArea({&d, &b});
    const unsigned wb = Weight(w);
    const std::uint8_t add = BGraphic::Mul(255 - wb, static_cast<unsigned>(c & 0xFF));
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) BlendBytesWith(Row(d, r), Row(b, r), wb, add, n);
}

namespace {

// Noise index rule after a completed line (at most 2334 + 1920 < 4255 inside one).
inline void EndNoiseLine(NoiseSource& noise) {
    if (noise.Index >= 2335) noise.Index = NextRand(*noise.RandState) % 640;
}

}  // namespace

// Blends a picture with the noise bytes: towards the noise (the picture
// weighted by 255 - w, the noise by w) or away from it (the reverse).
static void BlendWithNoise(TBitmap& d, const TBitmap& picture, NoiseSource& noise, int w, bool towardsNoise) {
    const PixelArea area = CommonArea({&d, &picture});
    const unsigned wn = towardsNoise ? Weight(w) : 255 - Weight(w), wp = 255 - wn;
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) {
        BlendBytes(Row(d, r), Row(picture, r), noise.Bytes + noise.Index, wp, wn, n);
        noise.Index += n;
        EndNoiseLine(noise);
    }
}

void BlendToNoise(TBitmap& d, const TBitmap& a, NoiseSource& noise, int w) { BlendWithNoise(d, a, noise, w, true); }

void BlendFromNoise(TBitmap& d, NoiseSource& noise, const TBitmap& b, int w) { BlendWithNoise(d, b, noise, w, false); }

namespace {

// The wipe by mask takes each pixel's weight from the blue byte of its mask
// pixel. Spread over the pixel's three bytes without byte shuffles (which
// the base x86-64 instruction set lacks): the weights of all mask bytes,
// then per byte the weight of itself, of the byte before or of the one
// before that, picked with masks that repeat every three bytes.
constexpr int kRowPixels = kScreenWidth;
constexpr int kRowBytes = kRowPixels * 3;

struct ThirdMasks {
    std::uint8_t Own[kRowBytes], Previous[kRowBytes], Second[kRowBytes];
    constexpr ThirdMasks() : Own(), Previous(), Second() {
        for (int i = 0; i < kRowBytes; ++i) {
            Own[i] = i % 3 == 0 ? 0xFF : 0;
            Previous[i] = i % 3 == 1 ? 0xFF : 0;
            Second[i] = i % 3 == 2 ? 0xFF : 0;
        }
    }
};
constexpr ThirdMasks kThirds;

// n bytes (a whole number of pixels, at most kRowBytes) of one row.
KADOR_VECTOR_CLONES
void MaskBlendBytes(std::uint8_t* out, const std::uint8_t* pa, const std::uint8_t* pb, const std::uint8_t* pm,
                    int level, int n) {
    std::uint8_t all[kRowBytes + 2];  // all[i + 2]: the weight of mask byte i
    std::uint8_t weights[kRowBytes];
    all[0] = all[1] = 0;
    // MaskWeight(level, m) = 2m + 4 level - 512 taken into 0..255, in 16-bit
    // lanes (the sum stays within -512..1018).
    const auto base = static_cast<std::int16_t>(4 * level - 512);
    for (int i = 0; i < n; ++i) {
        const auto w = static_cast<std::int16_t>(2 * pm[i] + base);
        all[i + 2] = static_cast<std::uint8_t>(w < 0 ? 0 : w > 255 ? 255 : w);
    }
    for (int i = 0; i < n; ++i)
        weights[i] = static_cast<std::uint8_t>((all[i + 2] & kThirds.Own[i]) | (all[i + 1] & kThirds.Previous[i]) |
                                               (all[i] & kThirds.Second[i]));
    for (int i = 0; i < n; ++i) {
        const unsigned wb = weights[i];
        out[i] = static_cast<std::uint8_t>(BGraphic::Mul(255 - wb, pa[i]) + BGraphic::Mul(wb, pb[i]));
    }
}

}  // namespace

void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v) {
    MaskBlend(d, a, b, mask, v, RowSpan{0, kScreenHeight});
}

void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v, RowSpan rows) {
    const PixelArea area = CommonArea({&d, &a, &b, &mask});
    const int level = static_cast<int>(Weight(v));
    for (int r = std::max(rows.First, 0); r < std::min(rows.Last, area.Height); ++r)
        for (int x = 0; x < area.Width; x += kRowPixels) {
            const int i = x * 3, n = std::min(kRowPixels, area.Width - x) * 3;
            MaskBlendBytes(Row(d, r) + i, Row(a, r) + i, Row(b, r) + i, Row(mask, r) + i, level, n);
        }
}

MaskRowBounds BoundsOfMask(const TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask) {
    const PixelArea area = CommonArea({&d, &a, &b, &mask});
    MaskRowBounds bounds;
    bounds.Rows = std::min(area.Height, kScreenHeight);
    for (int r = 0; r < bounds.Rows; ++r) {
        const std::uint8_t* row = Row(mask, r);
        const std::uint8_t* end = row + 3 * area.Width;
        bounds.Low[r] = row == end ? 0 : *std::min_element(row, end);
        bounds.High[r] = row == end ? 0 : *std::max_element(row, end);
    }
    return bounds;
}

RowSpan MaskChangedRows(const MaskRowBounds& bounds, int before, int v) {
    // The weight of mask byte m at level l is 2m + 4l - 512 taken into 0..255.
    const int now = static_cast<int>(Weight(v)), then = static_cast<int>(Weight(before));
    RowSpan span{bounds.Rows, 0};
    for (int r = 0; r < bounds.Rows; ++r) {
        const bool noneYet = 2 * bounds.High[r] + 4 * now - 512 <= 0;
        const bool allDone = 2 * bounds.Low[r] + 4 * then - 512 >= 255;
        if (noneYet || allDone) continue;
        span.First = std::min(span.First, r);
        span.Last = r + 1;
    }
    return span;
}

}  // namespace ScreenSteps
