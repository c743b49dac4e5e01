// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder of the own picture format (see PictureFormat.h).
//
// Every block takes the cheapest mode that reproduces its samples exactly.
// A block costs 3 + 4 x ModeBits[mode] bits, which grows with the mode
// number, and the decoded samples are the source samples whatever mode a
// block takes, so the first mode that fits is the best one. Modes that would
// look outside the picture (left in a row's first block, below in the first
// block row) are not used: what lies there depends on where the picture is
// drawn. The samples of a rounding column or row are never stored by the
// decoder, so they fit any mode.
#include <cstring>

#include "graphics/PictureFormat.h"

namespace {

class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : Out(out) {}
    void Put(unsigned value, int n) {
        Buffer |= static_cast<std::uint64_t>(value & ((1u << n) - 1)) << Count;
        Count += n;
        while (Count >= 8) {
            Out.push_back(static_cast<std::uint8_t>(Buffer));
            Buffer >>= 8;
            Count -= 8;
        }
    }
    void Flush() {
        if (Count > 0) Out.push_back(static_cast<std::uint8_t>(Buffer));
        Buffer = 0;
        Count = 0;
    }

private:
    std::vector<std::uint8_t>& Out;
    std::uint64_t Buffer = 0;
    int Count = 0;
};

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Codes one plane: samples[r * w + x] with r counted from the bottom row.
void EncodePlane(BitWriter& bits, const std::vector<std::uint8_t>& plane, std::size_t w, std::size_t h) {
    for (std::size_t k = 0; 2 * k < h; ++k)
        for (std::size_t j = 0; 2 * j < w; ++j) {
            bool present[4];
            int sample[4], left[4], below[4];
            for (std::size_t s = 0; s < 4; ++s) {
                const std::size_t x = 2 * j + (s & 1), r = 2 * k + (s >> 1);
                present[s] = x < w && r < h;
                // x >= 2 when j > 0 and r >= 2 when k > 0.
                sample[s] = present[s] ? plane[r * w + x] : 0;
                left[s] = present[s] && j > 0 ? plane[r * w + x - 2] : 0;
                below[s] = present[s] && k > 0 ? plane[(r - 2) * w + x] : 0;
            }
            unsigned values[4] = {};
            int mode = 0;
            for (; mode < 7; ++mode) {
                if (mode <= 3 && j == 0) continue;
                if (mode == 4 && k == 0) continue;
                const int n = ModeBits[mode];
                bool fits = true;
                for (int s = 0; s < 4 && fits; ++s) {
                    if (!present[s]) {
                        values[s] = 0;
                        continue;
                    }
                    const int ref = mode <= 3 ? left[s] : mode == 4 ? below[s] : 0;
                    const unsigned v = static_cast<unsigned>(sample[s] - ref - ModeBias[mode]) & 0xFF;
                    fits = v < (1u << n);
                    values[s] = v;
                }
                if (fits) break;
            }
            if (mode == 7)
                for (int s = 0; s < 4; ++s) values[s] = static_cast<unsigned>(sample[s]);
            bits.Put(static_cast<unsigned>(mode), 3);
            for (int s = 0; s < 4 && ModeBits[mode] > 0; ++s) bits.Put(values[s], ModeBits[mode]);
        }
}

}  // namespace

std::vector<std::uint8_t> EncodePicture(const RgbaImage& image, int type, int offsetX, int offsetY) {
    const int w = image.Width, h = image.Height;
    if (!PictureSizeAccepted(w, h)) return {};
    const auto width = static_cast<std::size_t>(w), height = static_cast<std::size_t>(h);  // positive
    if (image.Pixels.size() < width * height * 4) return {};
    const bool alpha = (type & ~ReducedFlag) != OpaqueType;
    const bool reduced = type & ReducedFlag;

    std::vector<std::uint8_t> out(PictureHeaderSize, 0);
    std::memcpy(out.data(), PictureSignature, sizeof PictureSignature);
    PutLe32(out, 192, type);
    PutLe32(out, 196, w);
    PutLe32(out, 200, h);
    PutLe32(out, 204, offsetX);
    PutLe32(out, 208, offsetY);

    // Planes in stream order: alpha (alpha types), blue, green, red; RGBA
    // channel index and the bits the reduced types drop.
    struct PlaneSource {
        std::size_t Channel;
        int Drop;
    };
    PlaneSource sources[4];
    int planes = 0;
    if (alpha) sources[planes++] = {3, 0};
    sources[planes++] = {2, reduced ? 3 : 0};
    sources[planes++] = {1, reduced ? 2 : 0};
    sources[planes++] = {0, reduced ? 2 : 0};

    BitWriter bits(out);
    std::vector<std::uint8_t> plane(width * height);
    for (int p = 0; p < planes; ++p) {
        for (std::size_t r = 0; r < height; ++r) {
            const std::uint8_t* src = image.Pixels.data() + (height - 1 - r) * width * 4;
            for (std::size_t x = 0; x < width; ++x)
                plane[r * width + x] = static_cast<std::uint8_t>(src[x * 4 + sources[p].Channel] >> sources[p].Drop);
        }
        EncodePlane(bits, plane, width, height);
    }
    bits.Flush();
    return out;
}
