// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph index and glyph drawing (see Glyphs.h for the file layout).
#include "text/Glyphs.h"

#include <cstring>

#include "graphics/BGraphic.h"

namespace Glyphs {

// The step from 3F to 5F, with no 4F, belongs to the table.
const std::uint8_t GlyphLevels[3][16] = {
    {0x00, 0x0F, 0x1F, 0x2F, 0x3F, 0x5F, 0x6F, 0x7F, 0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF, 0xFF},
    {0x00, 0x0F, 0x1F, 0x2F, 0x3F, 0x5F, 0x6F, 0x7F, 0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF, 0xFF},
    {0xFF, 0xEF, 0xDF, 0xCF, 0xBF, 0xAF, 0x9F, 0x8F, 0x7F, 0x6F, 0x5F, 0x3F, 0x2F, 0x1F, 0x0F, 0x00},
};

// The standard Shift_JIS to JIS conversion.
int JisCode(unsigned s1, unsigned s2) {
    const bool lead = (s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF);
    const bool trail = (s2 >= 0x40 && s2 <= 0x7E) || (s2 >= 0x80 && s2 <= 0xFC);
    if (!lead || !trail) return 0;
    int t = static_cast<int>(s1 >= 0xE0 ? s1 - 0x40 : s1);
    // Each lead byte covers two JIS rows, and 0x40 is taken off E0 and above so that E0 follows
    // directly on 9F. Trail bytes from 9F on belong to the second row. Example: 82 BD gives t =
    // 0x24, row byte 0x24 and cell byte 0xBD - 0x7E = 0x3F, so the code is 0x243F.
    t = (t - 0x70) * 2;
    int j1, j2;
    if (s2 < 0x9F) {
        j1 = t - 1;
        j2 = static_cast<int>(s2) - 0x1F;
        // 7F is no trail byte, so 80 and above move down by one to close the gap: 7E gives 0x5F
        // and 80 gives 0x60.
        if (j2 >= 0x61) j2 -= 1;
    } else {
        j1 = t;
        j2 = static_cast<int>(s2) - 0x7E;
    }
    return j1 << 8 | j2;
}

namespace {
// Row and cell count from 0 here. 658 is 7 * 94, the empty rows the file leaves out; 1410 is 15 *
// 94.
int IndexOfRowCell(int row, int cell) {
    if (row <= 7) return 94 * row + cell;
    if (row <= 83) return 94 * row + cell - 658;
    return 94 * row + cell - 1410;
}
}  // namespace

int GlyphIndex(unsigned s1, unsigned s2) {
    const int code = JisCode(s1, s2);
    // 82 BD becomes row 3, cell 30, record 312. Code 0 gives -33 * 94 - 33, a negative index that
    // ReadGlyph turns into zero planes.
    return IndexOfRowCell((code >> 8) - 0x21, (code & 0xFF) - 0x21);
}

int IndexOfJis(int row, int cell) { return IndexOfRowCell(row - 1, cell - 1); }

void JisToSjis(int row, int cell, unsigned char& s1, unsigned char& s2) {
    // Two rows share a lead byte. Row 62 ends at 9F and row 63 starts at E0, hence the second
    // base.
    s1 = static_cast<unsigned char>(((row - 1) >> 1) + (row <= 62 ? 0x81 : 0xC1));
    // Odd rows take trail bytes 40 to 9E, stepping over 7F from cell 64 on; even rows take 9F to
    // FC.
    if (row & 1) s2 = static_cast<unsigned char>(cell + (cell >= 64 ? 0x40 : 0x3F));
    else s2 = static_cast<unsigned char>(cell + 0x9E);
}

void ReadGlyph(std::FILE* file, int index, std::uint8_t (&shade)[kPlaneBytes], std::uint8_t (&ink)[kPlaneBytes]) {
    std::memset(shade, 0, sizeof shade);
    std::memset(ink, 0, sizeof ink);
    if (!file || index < 0) return;
    if (std::fseek(file, static_cast<long>(index) * kRecordBytes, SEEK_SET) != 0) return;
    // A short read leaves the rest of the planes zero.
    if (std::fread(shade, 1, sizeof shade, file) == sizeof shade) {
        [[maybe_unused]] const std::size_t inkRead = std::fread(ink, 1, sizeof ink, file);
    }
    // A short read sets the end-of-file mark, which must not stay on a handle the caller goes on
    // using.
    std::clearerr(file);
}

void DrawGlyphCell(const std::uint8_t (&shade)[kPlaneBytes], const std::uint8_t (&ink)[kPlaneBytes], int style,
                   TBitmap& background, TBitmap& glyph) {
    if (background.PixelFormat() != TPixelFormat::pf24bit || glyph.PixelFormat() != TPixelFormat::pf24bit) return;
    if (background.Width() < kCell || background.Height() < kCell || glyph.Width() < kCell ||
        glyph.Height() < kCell)
        return;
    BGraphic::BuildTables();
    const std::uint8_t* levels = GlyphLevels[style >= 0 && style <= 2 ? style : 0];
    for (int y = 0; y < kCell; ++y) {
        std::uint8_t* b = background.ScanLine(y);
        std::uint8_t* g = glyph.ScanLine(y);
        const std::uint8_t* a = shade + 10 * y;
        const std::uint8_t* k = ink + 10 * y;
        for (int x = 0; x < kCell; ++x, b += 3, g += 3) {
            // Even x is the low nibble, odd x the high one.
            const int shift = (x & 1) ? 4 : 0;
            const std::uint8_t* mul = BGraphic::MulTable[levels[(a[x >> 1] >> shift) & 15]];
            const std::uint8_t* scr = BGraphic::ScreenTable[levels[(k[x >> 1] >> shift) & 15]];
            // The old channel value is read before it is overwritten, so a second call on the same
            // background draws over the first result.
            for (int c = 0; c < 3; ++c) g[c] = b[c] = scr[mul[b[c]]];
        }
    }
}

}  // namespace Glyphs
