// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool font: makes the glyph file and looks up glyph indexes.
//
//   font build FONT OUT.dat [--size N]
//       Renders every JIS X 0208 character from a TrueType or OpenType font
//       (FreeType) into the 7150 records of the glyph file: the ink plane is
//       the anti-aliased glyph at N pixels (default 16) in its 20 x 20 cell,
//       the shade plane a dark rim around it (the glyph dilated by one
//       pixel, and a fainter second ring), so light text stands out on any
//       picture. Codes without a character, or without a glyph in the font,
//       get an empty record (shade 15, ink 0: the picture shows through).
//   font index [HEX]
//       Prints the glyph index of a two-byte character given as hex ("889F"
//       or "88 9F"); without an argument, one code a line from standard input.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "text/Glyphs.h"

namespace {

constexpr int kCell = Glyphs::kCell;

// The character of a two-byte code in code page 932, or 0 when it has none.
char32_t CharacterOf(iconv_t cd, unsigned char s1, unsigned char s2) {
    char in[2] = {static_cast<char>(s1), static_cast<char>(s2)};
    unsigned char out[8];
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    std::size_t srcLeft = 2, dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0 ||
        sizeof out - dstLeft != 4)
        return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// Renders one character into ink values 0..15 of a 20 x 20 cell.
bool RenderInk(FT_Face face, int size, char32_t ch, int (&ink)[kCell][kCell]) {
    for (auto& row : ink) std::fill(std::begin(row), std::end(row), 0);
    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0) return false;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
    // The em square at the top of the cell, centred across it, and the
    // baseline where the font's ascent puts it inside the square. Choice
    // items are 16 pixels apart, so a 16-pixel glyph keeps its ink clear of
    // the item below; only its rim reaches further down.
    const int top = size >= 16 ? 0 : (16 - size) / 2;
    const int ascender = face->ascender, descender = face->descender;
    const int height = ascender - descender;
    const int ascent = height > 0 ? (size * ascender + height / 2) / height : size * 7 / 8;
    const int advance = static_cast<int>(face->glyph->advance.x >> 6);
    const int originX = (kCell - (advance > 0 && advance <= kCell ? advance : size)) / 2;
    const int left = originX + face->glyph->bitmap_left;
    const int upper = top + ascent - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned c = 0; c < bm.width; ++c) {
            const int x = left + static_cast<int>(c), y = upper + static_cast<int>(r);
            if (x < 0 || y < 0 || x >= kCell || y >= kCell) continue;
            const int g = bm.buffer[static_cast<long>(r) * bm.pitch + c];
            ink[y][x] = (g * 15 + 127) / 255;
        }
    return true;
}

// The record of a rendered cell: shade plane (15 minus the rim), ink plane.
void PackRecord(const int (&ink)[kCell][kCell], std::uint8_t* record) {
    std::memset(record, 0, Glyphs::kRecordBytes);
    auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= kCell || y >= kCell ? 0 : ink[y][x]; };
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            int rim = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int v = at(x + dx, y + dy);
                    const int ring = std::max(std::abs(dx), std::abs(dy));
                    // Full strength next to the glyph, three quarters on the
                    // diagonals, faint one pixel further out.
                    int weighted = ring == 0 ? v : ring == 1 ? ((dx && dy) ? v * 3 / 4 : v) : v * 2 / 5;
                    rim = std::max(rim, weighted);
                }
            const int shade = 15 - std::min(rim, 15);
            const int shift = (x & 1) ? 4 : 0;
            record[10 * y + x / 2] |= static_cast<std::uint8_t>(shade << shift);
            record[Glyphs::kPlaneBytes + 10 * y + x / 2] |= static_cast<std::uint8_t>(ink[y][x] << shift);
        }
}

int Build(int argc, char** argv) {
    const char* font = nullptr;
    const char* out = nullptr;
    int size = 16;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            size = std::atoi(argv[++i]);
            if (size < 8 || size > kCell) {
                std::fprintf(stderr, "kador-tool font build: --size must be 8 to %d\n", kCell);
                return 2;
            }
        } else if (!font) {
            font = argv[i];
        } else if (!out) {
            out = argv[i];
        } else {
            return 2;
        }
    }
    if (!font || !out) {
        std::fprintf(stderr, "usage: kador-tool font build FONT OUT.dat [--size N]\n");
        return 2;
    }
    if (!FileExists(font)) {
        std::fprintf(stderr, "kador-tool font build: the font %s does not exist\n", font);
        return 1;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "kador-tool font build: FreeType could not start\n");
        return 1;
    }
    FT_Face face;
    if (FT_New_Face(library, ResolvePath(font).c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "kador-tool font build: %s is not a font FreeType can read\n", font);
        FT_Done_FreeType(library);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));

    std::vector<std::uint8_t> file(static_cast<std::size_t>(Glyphs::kFileBytes));
    int empty[kCell][kCell] = {};
    for (int g = 0; g < Glyphs::kRecordCount; ++g) PackRecord(empty, file.data() + g * Glyphs::kRecordBytes);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "kador-tool font build: no Shift_JIS conversion (iconv CP932)\n");
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return 1;
    }
    int drawn = 0;
    // JIS X 0208: rows 1 to 8 and 16 to 84 (rows 9 to 15 are not in the file).
    for (int row = 1; row <= 84; ++row) {
        if (row >= 9 && row <= 15) continue;
        for (int cell = 1; cell <= 94; ++cell) {
            const int index = Glyphs::IndexOfJis(row, cell);
            if (index < 0 || index >= Glyphs::kRecordCount) continue;
            unsigned char s1, s2;
            Glyphs::JisToSjis(row, cell, s1, s2);
            const char32_t ch = CharacterOf(cd, s1, s2);
            int ink[kCell][kCell];
            if (ch == 0 || !RenderInk(face, size, ch, ink)) continue;
            PackRecord(ink, file.data() + index * Glyphs::kRecordBytes);
            ++drawn;
        }
    }
    iconv_close(cd);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!WriteFileAtomic(out, file.data(), file.size())) {
        std::fprintf(stderr, "kador-tool font build: cannot write %s\n", out);
        return 1;
    }
    std::printf("%s: %d records, %d characters drawn\n", out, Glyphs::kRecordCount, drawn);
    return 0;
}

// "889F", "88 9F" or "0x889F" -> the two bytes.
bool ParseCode(const std::string& text, unsigned& s1, unsigned& s2) {
    std::string hex;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && hex.empty()) {
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        hex += c;
    }
    if (hex.size() != 4) return false;
    const unsigned long v = std::strtoul(hex.c_str(), nullptr, 16);
    s1 = static_cast<unsigned>(v >> 8);
    s2 = static_cast<unsigned>(v & 0xFF);
    return true;
}

bool PrintIndex(const std::string& text) {
    unsigned s1, s2;
    if (!ParseCode(text, s1, s2)) {
        std::fprintf(stderr, "kador-tool font index: \"%s\" is not a two-byte hex code\n", text.c_str());
        return false;
    }
    std::printf("%d\n", Glyphs::GlyphIndex(s1, s2));
    return true;
}

int Index(int argc, char** argv) {
    if (argc > 0) {
        std::string code;
        for (int i = 0; i < argc; ++i) code += argv[i];
        return PrintIndex(code) ? 0 : 1;
    }
    int status = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!PrintIndex(line)) status = 1;
        std::fflush(stdout);
    }
    return status;
}

}  // namespace

int RunFont(int argc, char** argv) {
    if (argc >= 1 && std::strcmp(argv[0], "build") == 0) return Build(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "index") == 0) return Index(argc - 1, argv + 1);
    std::fprintf(stderr, "usage: kador-tool font build FONT OUT.dat [--size N]\n"
                         "       kador-tool font index [HEX]\n");
    return 2;
}
