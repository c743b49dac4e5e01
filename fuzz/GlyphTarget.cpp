// SPDX-License-Identifier: GPL-3.0-or-later
// The glyph file's and the click map's targets. "gothic2.dat" is read as
// text is typed: the records of the characters the input's first bytes name
// (any pair, lead byte or not), drawn over a cell. A BMP is loaded as the
// click map is, and every pixel of it asked for its region. The seeds: a few
// records of a glyph file, cut files, and BMPs of every depth.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "platform/Bitmap.h"
#include "text/Glyphs.h"

int FuzzGlyphs(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("glyphs");
    static TBitmap background, glyph;
    if (background.Width() != 20) {
        for (TBitmap* b : {&background, &glyph}) {
            b->SetPixelFormat(TPixelFormat::pf24bit);
            b->SetSize(20, 20);
        }
    }
    if (!fuzzing::WriteBytes(folder + "gothic2.dat", data, size)) return 0;
    std::FILE* file = std::fopen((folder + "gothic2.dat").c_str(), "rb");
    std::uint8_t shade[Glyphs::kPlaneBytes], ink[Glyphs::kPlaneBytes];
    for (std::size_t i = 0; i + 1 < size && i < 16; i += 2) {
        const int index = Glyphs::GlyphIndex(data[i], data[i + 1]);
        Glyphs::ReadGlyph(file, index, shade, ink);
        Glyphs::DrawGlyphCell(shade, ink, data[i] % 4, background, glyph);
    }
    // The last record of a full file, and one past it.
    for (int index : {Glyphs::kRecordCount - 1, Glyphs::kRecordCount, -1}) Glyphs::ReadGlyph(file, index, shade, ink);
    if (file) std::fclose(file);
    return 0;
}

int FuzzBitmap(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("bitmap");
    if (!fuzzing::WriteBytes(folder + "map.bmp", data, size)) return 0;
    TBitmap map;
    if (!map.LoadBmpFile((folder + "map.bmp").c_str())) return 0;
    // Every pixel's bytes as the region lookup reads them.
    unsigned sum = 0;
    const int bytesPerRow = map.PixelFormat() == TPixelFormat::pf4bit ? (map.Width() + 1) / 2 : map.Width() * 3;
    for (int y = 0; y < map.Height(); ++y) {
        const std::uint8_t* row = map.ScanLine(y);
        for (int x = 0; x < bytesPerRow; ++x) sum += row[x];
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}

FuzzSeeds GlyphsSeeds() {
    std::vector<std::uint8_t> three(3 * Glyphs::kRecordBytes);
    for (std::size_t i = 0; i < three.size(); ++i) three[i] = static_cast<std::uint8_t>(i * 7);
    // The first bytes name characters: "あ" (82 A0), "亜" (88 9F), a lone "A".
    three[0] = 0x82, three[1] = 0xA0, three[2] = 0x88, three[3] = 0x9F, three[4] = 'A', three[5] = 0xEA;
    std::vector<std::uint8_t> cut(three.begin(), three.begin() + 410);
    return {{"three.dat", three}, {"cut.dat", cut}};
}

FuzzSeeds BitmapSeeds() {
    FuzzSeeds seeds;
    for (auto& seed : PictureSeeds())
        if (seed.first.size() > 4 && seed.first.compare(seed.first.size() - 4, 4, ".bmp") == 0) seeds.push_back(seed);
    return seeds;
}
