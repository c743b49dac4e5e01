// SPDX-License-Identifier: GPL-3.0-or-later
// The picture loader's target: the input is a picture file. Each input is
// loaded the ways the game loads pictures: through LoadFromFile as layer 0
// of a 640 x 480 page, as an overlay layer partly outside a small picture
// with its opacity scaled, and decoded for viewing as kador-tool does.
// Nothing may read or write outside a buffer. The seeds: one small valid
// file of every kind the loader reads (own-format types 3, 0x83, 4 and 0x84
// made by our encoder, the BMP with alpha, plain BMPs of 24, 8, 4 and 1 bits).
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"

int FuzzPicture(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("picture");
    BGraphic::SetImageFolder(folder.c_str());
    BGraphic::SetDataFolder(folder.c_str());
    const std::span<const std::uint8_t> file(data, size);
    // An own-format picture costs time by the area its header claims, not by
    // the input's length; large areas run the same code as small ones, so
    // they are left out to keep the runs fast. (Sizes the loader refuses
    // are cheap and stay in.)
    const PictureHeader h = ReadPictureHeader(file);
    if ((h.Kind == PictureKind::Opaque || h.Kind == PictureKind::Alpha) && PictureSizeAccepted(h.Width, h.Height) &&
        std::int64_t{h.Width} * h.Height > 256 * 256)
        return 0;

    // The pictures live across runs, as the game's pages do, and get their
    // size back before each one. The page keeps its old pixels: no address
    // the loader touches depends on a pixel value.
    static TMyGraphic page, overlay;
    if (fuzzing::WriteBytes(folder + "pic.gsa", data, size)) {
        if (page.Width() != 640 || page.Height() != 480) page.SetSize(640, 480);
        page.LoadFromFile("pic.gsa");
    }

    if (overlay.Width() != 33 || overlay.Height() != 17) overlay.SetSize(33, 17);
    overlay.Fill(0x336699);
    overlay.SetLayer(2, "pic.gsa", -7, 9);
    overlay.CurrentLayer = 2;
    overlay.SetLayerOpacity(2, 128);
    overlay.LoadFromBytes(file);

    RgbaImage view;
    DecodePicture(file, view);
    return 0;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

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

void Le(Bytes& b, std::size_t at, std::uint32_t v, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// BITMAPFILEHEADER + BITMAPINFOHEADER, then the palette and the pixel bytes.
Bytes Bmp(int w, int h, int bits, int xPels, const Bytes& palette, const Bytes& pixels) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le(b, 2, static_cast<std::uint32_t>(54 + palette.size() + pixels.size()), 4);
    Le(b, 10, static_cast<std::uint32_t>(54 + palette.size()), 4);
    Le(b, 14, 40, 4);
    Le(b, 18, static_cast<std::uint32_t>(w), 4);
    Le(b, 22, static_cast<std::uint32_t>(h), 4);
    Le(b, 26, 1, 2);
    Le(b, 28, static_cast<std::uint32_t>(bits), 2);
    Le(b, 38, static_cast<std::uint32_t>(xPels), 4);
    b.insert(b.end(), palette.begin(), palette.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes Palette(int colours) {
    Bytes p;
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

FuzzSeeds PictureSeeds() {
    return {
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
}
