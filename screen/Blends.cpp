// The blend kernels of the fades, the cross-fade and the mask wipe. Each
// colour byte is MulTable[255 - w][x] + MulTable[w][y] (ScreenSteps.h),
// computed as the tables' arithmetic so that the loops become vector code.
#include <algorithm>

#include "graphics/BGraphic.h"
#include "screen/ScreenSteps.h"

// Copies of a kernel for processors with wider vectors or byte shuffles.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KADOR_VECTOR_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define KADOR_VECTOR_CLONES
#endif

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

// One row of the wipe by mask. The weight comes from the blue byte of each
// mask pixel: spreading it over the pixel's three bytes takes byte shuffles,
// which the base x86-64 instruction set lacks, so the row is also compiled
// for processors that have them and the best copy is chosen at load time.
KADOR_VECTOR_CLONES
void MaskBlendRow(std::uint8_t* out, const std::uint8_t* pa, const std::uint8_t* pb, const std::uint8_t* pm,
                  int level, int width) {
    for (int x = 0; x < width; ++x) {
        const unsigned wb = BGraphic::MaskWeight(level, pm[x * 3]), wa = 255 - wb;
        const int i = x * 3;
        out[i] = static_cast<std::uint8_t>(BGraphic::Mul(wa, pa[i]) + BGraphic::Mul(wb, pb[i]));
        out[i + 1] = static_cast<std::uint8_t>(BGraphic::Mul(wa, pa[i + 1]) + BGraphic::Mul(wb, pb[i + 1]));
        out[i + 2] = static_cast<std::uint8_t>(BGraphic::Mul(wa, pa[i + 2]) + BGraphic::Mul(wb, pb[i + 2]));
    }
}

}  // namespace

void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v) {
    const PixelArea area = CommonArea({&d, &a, &b, &mask});
    const int level = static_cast<int>(Weight(v));
    for (int r = 0; r < area.Height; ++r) MaskBlendRow(Row(d, r), Row(a, r), Row(b, r), Row(mask, r), level, area.Width);
}

}  // namespace ScreenSteps
