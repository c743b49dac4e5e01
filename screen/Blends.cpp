// SPDX-License-Identifier: GPL-3.0-or-later
// The blend kernels of the fades, the cross-fade and the mask wipe. Each
// colour byte is MulTable[255 - w][x] + MulTable[w][y] (ScreenSteps.h),
// computed as the tables' arithmetic so that the loops become vector code.
#include <algorithm>
#include <cstdint>

#include "graphics/BGraphic.h"
#include "platform/VectorClones.h"
#include "screen/ScreenSteps.h"

#if KADOR_WIDE_KERNELS
#include <immintrin.h>
#endif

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
    const PixelArea area = CommonArea({&d, &a, &b, &mask});
    const int level = static_cast<int>(Weight(v));
    for (int r = 0; r < area.Height; ++r)
        for (int x = 0; x < area.Width; x += kRowPixels) {
            const int i = x * 3, n = std::min(kRowPixels, area.Width - x) * 3;
            MaskBlendBytes(Row(d, r) + i, Row(a, r) + i, Row(b, r) + i, Row(mask, r) + i, level, n);
        }
}

namespace {

// The weight of mask byte m at a level whose base is 4 level - 512.
inline unsigned MaskWeight(int base, std::uint8_t m) {
    const int w = 2 * m + base;
    return w < 0 ? 0u : w > 255 ? 255u : static_cast<unsigned>(w);
}

// n pixels of one row by their mask bytes (one a pixel), each weight used
// for the pixel's three colour bytes.
void PixelMaskBlendPlain(std::uint8_t* out, const std::uint8_t* pa, const std::uint8_t* pb, const std::uint8_t* pm,
                         int base, int n) {
    for (int x = 0; x < n; ++x) {
        const unsigned wb = MaskWeight(base, pm[x]), wa = 255 - wb;
        for (int k = 3 * x; k < 3 * x + 3; ++k)
            out[k] = static_cast<std::uint8_t>(BGraphic::Mul(wa, pa[k]) + BGraphic::Mul(wb, pb[k]));
    }
}

#if KADOR_WIDE_KERNELS
// The same 16 pixels at a time: the 16 weights computed once on 16-bit
// lanes, spread over the pixels' 48 bytes by three byte shuffles, so the
// mask is read once a pixel instead of once a colour byte.
__attribute__((target("ssse3"))) int PixelMaskBlendSsse3(std::uint8_t* out, const std::uint8_t* pa,
                                                         const std::uint8_t* pb, const std::uint8_t* pm, int base,
                                                         int n) {
    const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(255), bv = _mm_set1_epi16(static_cast<short>(base));
    const __m128i spread[3] = {_mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                               _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                               _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    // (wa * a >> 8) + (wb * b >> 8) on the 16-bit lanes of one half.
    const auto mix = [&](__m128i a, __m128i b, __m128i wb) {
        const __m128i wa = _mm_sub_epi16(all, wb);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(a, wa), 8), _mm_srli_epi16(_mm_mullo_epi16(b, wb), 8));
    };
    int x = 0;
    for (; x + 16 <= n; x += 16) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pm + x));
        // 2m + base taken into 0..255 by the saturating pack.
        const __m128i lo = _mm_add_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(m, zero), 1), bv);
        const __m128i hi = _mm_add_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(m, zero), 1), bv);
        const __m128i weights = _mm_packus_epi16(lo, hi);
        for (int k = 0; k < 3; ++k) {
            const int i = 3 * x + 16 * k;
            const __m128i w = _mm_shuffle_epi8(weights, spread[k]);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
            const __m128i l = mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(w, zero));
            const __m128i h = mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(w, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(l, h));
        }
    }
    return x;
}
#endif

// n pixels of one row by their mask bytes.
void PixelMaskBlend(std::uint8_t* out, const std::uint8_t* pa, const std::uint8_t* pb, const std::uint8_t* pm,
                    int level, int n) {
    const int base = 4 * level - 512;
    int x = 0;
#if KADOR_WIDE_KERNELS
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) x = PixelMaskBlendSsse3(out, pa, pb, pm, base, n);
#endif
    PixelMaskBlendPlain(out + 3 * x, pa + 3 * x, pb + 3 * x, pm + x, base, n - x);
}

}  // namespace

void BlendPiece(const TBitmap& a, const TBitmap& b, int w, TBitmap& copy, int copyLeft, int copyTop,
                const TForm::LinePiece& piece) {
    const PixelArea area = CommonArea({&a, &b});
    const int r = area.Height - 1 - (piece.Y - copyTop), x = piece.Left - copyLeft, n = piece.Right - piece.Left;
    if (r < 0 || r >= area.Height || x < 0 || n <= 0 || x + n > area.Width) return;
    const unsigned wb = Weight(w), wa = 255 - wb;
    BlendBytes(copy.ScanLine(piece.Y) + 3 * piece.Left, Row(a, r) + 3 * x, Row(b, r) + 3 * x, wa, wb, 3 * n);
}

MaskWipePlan::MaskWipePlan(const TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask)
    : Size(CommonArea({&d, &a, &b, &mask})) {
    const auto rowPixels = static_cast<std::size_t>(Size.Width);
    Bytes.resize(rowPixels * static_cast<std::size_t>(Size.Height));
    Low.assign(static_cast<std::size_t>(Size.Height) * kBlocks, 0);
    High.assign(static_cast<std::size_t>(Size.Height) * kBlocks, 0);
    for (int r = 0; r < Size.Height; ++r) {
        const std::uint8_t* m = Row(mask, r);
        std::uint8_t* out = Bytes.data() + rowPixels * static_cast<std::size_t>(r);
        for (int x = 0; x < Size.Width; ++x) out[x] = m[3 * x];
        for (int k = 0; k * kBlockPixels < Size.Width; ++k) {
            const int first = k * kBlockPixels, last = std::min(Size.Width, (k + 1) * kBlockPixels);
            std::uint8_t low = 255, high = 0;
            for (int i = first; i < last; ++i) {
                low = std::min(low, out[i]);
                high = std::max(high, out[i]);
            }
            const auto at = static_cast<std::size_t>(r) * kBlocks + static_cast<std::size_t>(k);
            Low[at] = low;
            High[at] = high;
        }
    }
}

TRect MaskWipePlan::Pieces(int before, int v, int copyLeft, int copyTop,
                           std::vector<TForm::LinePiece>& pieces) const {
    // The weight of mask byte m at level l is 2m + 4l - 512 taken into 0..255:
    // a block changes unless its greatest byte weighs 0 now or its least
    // weighed 255 before.
    const int now = static_cast<int>(Weight(v));
    const bool all = before < 0;
    const int then = static_cast<int>(Weight(before));
    const int blocks = (Size.Width + kBlockPixels - 1) / kBlockPixels;
    int firstRow = Size.Height, lastRow = -1, firstBlock = kBlocks, lastBlock = -1;
    for (int r = 0; r < Size.Height; ++r) {
        const std::uint8_t* low = Low.data() + static_cast<std::size_t>(r) * kBlocks;
        const std::uint8_t* high = High.data() + static_cast<std::size_t>(r) * kBlocks;
        const auto changes = [&](int k) {
            return all || (2 * high[k] + 4 * now - 512 > 0 && 2 * low[k] + 4 * then - 512 < 255);
        };
        for (int k = 0; k < blocks;) {
            if (!changes(k)) {
                ++k;
                continue;
            }
            // A run of changing blocks, one piece.
            int end = k + 1;
            while (end < blocks && changes(end)) ++end;
            const int line = copyTop + Size.Height - 1 - r;
            pieces.push_back(
                TForm::LinePiece{line, copyLeft + k * kBlockPixels, copyLeft + std::min(Size.Width, end * kBlockPixels)});
            firstRow = std::min(firstRow, r);
            lastRow = r;
            firstBlock = std::min(firstBlock, k);
            lastBlock = std::max(lastBlock, end - 1);
            k = end;
        }
    }
    if (lastRow < 0) return TRect{};
    return TRect{firstBlock * kBlockPixels, Size.Height - 1 - lastRow, std::min(Size.Width, (lastBlock + 1) * kBlockPixels),
                 Size.Height - firstRow};
}

void MaskWipePlan::DrawPiece(const TBitmap& a, const TBitmap& b, int v, TBitmap& copy, int copyLeft, int copyTop,
                             const TForm::LinePiece& piece) const {
    const int r = Size.Height - 1 - (piece.Y - copyTop), x = piece.Left - copyLeft, n = piece.Right - piece.Left;
    if (r < 0 || r >= Size.Height || x < 0 || n <= 0 || x + n > Size.Width) return;
    const int i = 3 * x;
    const std::uint8_t* m = Bytes.data() + static_cast<std::size_t>(Size.Width) * static_cast<std::size_t>(r) + x;
    PixelMaskBlend(copy.ScanLine(piece.Y) + 3 * piece.Left, Row(a, r) + i, Row(b, r) + i, m,
                   static_cast<int>(Weight(v)), n);
}

TRect MaskWipePlan::Step(TBitmap& d, const TBitmap& a, const TBitmap& b, int before, int v) const {
    std::vector<TForm::LinePiece> pieces;
    const TRect changed = Pieces(before, v, 0, 0, pieces);
    const int now = static_cast<int>(Weight(v));
    for (const TForm::LinePiece& piece : pieces) {
        const int r = Size.Height - 1 - piece.Y, i = 3 * piece.Left;
        const std::uint8_t* m = Bytes.data() + static_cast<std::size_t>(Size.Width) * static_cast<std::size_t>(r) +
                                static_cast<std::size_t>(piece.Left);
        PixelMaskBlend(Row(d, r) + i, Row(a, r) + i, Row(b, r) + i, m, now, piece.Right - piece.Left);
    }
    return changed;
}

}  // namespace ScreenSteps
