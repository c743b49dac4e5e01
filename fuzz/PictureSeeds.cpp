// picture_fuzzer_seeds DIR: a starting corpus for picture_fuzzer, one small
// valid file of every kind the loader reads: own-format types 3, 0x83, 4 and
// 0x84 (made by our encoder), the BMP with alpha and plain BMPs of 24, 8, 4
// and 1 bits.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/PictureFormat.h"
#include "platform/Files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a w x h test picture, four bytes a pixel, whose values depend only on position and seed.
// The fourth byte is 0 in the first two columns, then climbs by 40 and wraps: x = 6 gives 240, x =
// 7 gives 280, stored as 24.
RgbaImage Image(int w, int h, unsigned seed) {
    const auto width = static_cast<unsigned>(w), area = static_cast<unsigned>(w * h);
    RgbaImage img{w, h, true, Bytes(std::size_t{area} * 4)};
    for (unsigned i = 0; i < area; ++i) {
        const unsigned x = i % width, y = i / width;
        std::uint8_t* p = img.Pixels.data() + 4 * i;
        p[0] = static_cast<std::uint8_t>(x * 9 + seed);
        p[1] = static_cast<std::uint8_t>(y * 13);
        p[2] = static_cast<std::uint8_t>((x ^ y) * seed);
        p[3] = static_cast<std::uint8_t>(x < 2 ? 0 : x * 40);
    }
    return img;
}

// Stores the low n bytes of v, lowest first, over bytes that must already exist, since b never
// grows here. 1078 (0x436) in four bytes becomes 36 04 00 00.
void Le(Bytes& b, std::size_t at, std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, then the palette and the pixel bytes.
Bytes Bmp(int w, int h, int bits, int xPels, const Bytes& palette, const Bytes& pixels) {
    // Fields not set below stay zero, which a BMP reader takes as no compression and a full
    // palette for the bit depth.
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le(b, 2, static_cast<std::uint32_t>(54 + palette.size() + pixels.size()), 4);
    // The pixels start after the palette: 54 + 256 * 4 = 1078 for the 8-bit seed.
    Le(b, 10, static_cast<std::uint32_t>(54 + palette.size()), 4);
    Le(b, 14, 40, 4);
    Le(b, 18, static_cast<std::uint32_t>(w), 4);
    Le(b, 22, static_cast<std::uint32_t>(h), 4);
    Le(b, 26, 1, 2);
    Le(b, 28, static_cast<std::uint32_t>(bits), 2);
    Le(b, 38, static_cast<std::uint32_t>(xPels), 4);
    b.insert(b.end(), palette.begin(), palette.end());
    // Rows are not padded here, so the caller's bytes must include the padding to a multiple of
    // four. A 24-bit row of 5 pixels is 15 bytes, stored as 16, hence 16 * 3 for plain24.bmp.
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes Palette(int colours) {
    Bytes p;
    // Each entry is blue, green, red and a zero byte, cut to eight bits: entry 7 starts with 259,
    // stored as 3.
    for (int i = 0; i < colours; ++i)
        for (int c : {i * 37, i * 91, i * 13, 0}) p.push_back(static_cast<std::uint8_t>(c));
    return p;
}

Bytes Counting(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 29 + 3);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_fuzzer_seeds DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    struct Seed {
        const char* Name;
        Bytes Data;
    } seeds[] = {
        {"type3.gsa", EncodePicture(Image(13, 9, 1), 3, 0, 0)},
        {"type83.gsa", EncodePicture(Image(7, 5, 2), 0x83, 0, 0)},
        {"type4.gsa", EncodePicture(Image(9, 7, 3), 4, 3, -2)},
        {"type84.gsa", EncodePicture(Image(4, 4, 4), 0x84, 0, 0)},
        // 5 x 3: 45 colour bytes, 15 alpha bytes, the 16-byte trailer.
        {"alpha.bmp", Bmp(5, 3, 24, 1, {}, Counting(45 + 15 + 16))},
        {"plain24.bmp", Bmp(5, 3, 24, 2835, {}, Counting(16 * 3))},
        {"palette8.bmp", Bmp(4, 3, 8, 2835, Palette(256), Counting(4 * 3))},
        {"palette4.bmp", Bmp(3, 3, 4, 2835, Palette(16), Counting(4 * 3))},
        {"mono.bmp", Bmp(9, 2, 1, 2835, Palette(2), Counting(4 * 2))},
    };
    // The first failed write ends the run with status 1; files written before it stay.
    for (const Seed& s : seeds)
        if (!WriteFileAtomic((dir + s.Name).c_str(), s.Data.data(), s.Data.size())) {
            std::fprintf(stderr, "picture_fuzzer_seeds: cannot write %s%s\n", dir.c_str(), s.Name);
            return 1;
        }
    return 0;
}
