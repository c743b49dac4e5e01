// The blend kernels of the fades, the cross-fade and the mask wipe: two
// table lookups and an add per colour byte (ScreenSteps.h).
#include <algorithm>

#include "graphics/BGraphic.h"
#include "screen/ScreenSteps.h"

namespace ScreenSteps {

namespace {

inline int Weight(int w) { return std::clamp(w, 0, 255); }

}  // namespace

void Blend(TBitmap& d, const TBitmap& a, const TBitmap& b, int w) {
    const PixelArea area = CommonArea({&d, &a, &b});
    const std::uint8_t* ta = BGraphic::MulTable[255 - Weight(w)];
    const std::uint8_t* tb = BGraphic::MulTable[Weight(w)];
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) {
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* pa = Row(a, r);
        const std::uint8_t* pb = Row(b, r);
        for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(ta[pa[i]] + tb[pb[i]]);
    }
}

void BlendToColour(TBitmap& d, const TBitmap& a, int c, int w) {
    const PixelArea area = CommonArea({&d, &a});
    const std::uint8_t* ta = BGraphic::MulTable[255 - Weight(w)];
    const std::uint8_t add = BGraphic::MulTable[Weight(w)][c & 0xFF];
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) {
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* pa = Row(a, r);
        for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(ta[pa[i]] + add);
    }
}

void BlendFromColour(TBitmap& d, int c, const TBitmap& b, int w) {
    const PixelArea area = CommonArea({&d, &b});
    const std::uint8_t add = BGraphic::MulTable[255 - Weight(w)][c & 0xFF];
    const std::uint8_t* tb = BGraphic::MulTable[Weight(w)];
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) {
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* pb = Row(b, r);
        for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(add + tb[pb[i]]);
    }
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
    const std::uint8_t* tp = BGraphic::MulTable[towardsNoise ? 255 - Weight(w) : Weight(w)];
    const std::uint8_t* tn = BGraphic::MulTable[towardsNoise ? Weight(w) : 255 - Weight(w)];
    const int n = area.Width * 3;
    for (int r = 0; r < area.Height; ++r) {
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* pp = Row(picture, r);
        const std::uint8_t* pn = noise.Bytes + noise.Index;
        for (int i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(tp[pp[i]] + tn[pn[i]]);
        noise.Index += n;
        EndNoiseLine(noise);
    }
}

void BlendToNoise(TBitmap& d, const TBitmap& a, NoiseSource& noise, int w) { BlendWithNoise(d, a, noise, w, true); }

void BlendFromNoise(TBitmap& d, NoiseSource& noise, const TBitmap& b, int w) { BlendWithNoise(d, b, noise, w, false); }

void MaskBlend(TBitmap& d, const TBitmap& a, const TBitmap& b, const TBitmap& mask, int v) {
    const PixelArea area = CommonArea({&d, &a, &b, &mask});
    const std::uint8_t* weights = BGraphic::MaskTable[Weight(v)];
    for (int r = 0; r < area.Height; ++r) {
        std::uint8_t* out = Row(d, r);
        const std::uint8_t* pa = Row(a, r);
        const std::uint8_t* pb = Row(b, r);
        const std::uint8_t* pm = Row(mask, r);
        for (int x = 0; x < area.Width; ++x) {
            const int w = weights[pm[x * 3]];
            const std::uint8_t* ta = BGraphic::MulTable[255 - w];
            const std::uint8_t* tb = BGraphic::MulTable[w];
            const int i = x * 3;
            out[i] = static_cast<std::uint8_t>(ta[pa[i]] + tb[pb[i]]);
            out[i + 1] = static_cast<std::uint8_t>(ta[pa[i + 1]] + tb[pb[i + 1]]);
            out[i + 2] = static_cast<std::uint8_t>(ta[pa[i + 2]] + tb[pb[i + 2]]);
        }
    }
}

}  // namespace ScreenSteps
