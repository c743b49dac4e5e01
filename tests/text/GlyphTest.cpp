// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph indexes, the level tables and the pixels of a drawn glyph.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstring>

#include "graphics/BGraphic.h"
#include "tests/text/TextFixtures.h"
#include "text/Glyphs.h"
#include "text/MessageWindow.h"

using namespace textfixtures;
using testsupport::TempDir;

TEST(GlyphIndex, PlacesTheExampleCharacters) {
    struct Case {
        unsigned s1, s2;
        int index;
    };
    const Case cases[] = {
        {0x81, 0x40, 0},     // ideographic space
        {0x82, 0xA0, 283},   // hiragana a
        {0x83, 0x41, 377},   // katakana a
        {0x88, 0x9F, 752},   // the first kanji
        {0x98, 0x9F, 3760},  // the first level-2 kanji
        {0xEA, 0xA4, 7149},  // the last JIS X 0208 character
        {0x81, 0x7E, 62},
        {0x81, 0x80, 63},    // trail byte 80 follows 7E directly
    };
    for (const Case& c : cases) EXPECT_EQ(Glyphs::GlyphIndex(c.s1, c.s2), c.index) << std::hex << c.s1 << " " << c.s2;
}

TEST(GlyphIndex, PairsOutsideShiftJisGiveCodeZero) {
    const unsigned pairs[][2] = {{0xF0, 0x40}, {0xFC, 0x9F}, {0x80, 0x40}, {0xA0, 0x40}, {0x41, 0x40},
                                 {0x88, 0x3F}, {0x88, 0x7F}, {0x88, 0xFD}, {0x88, 0x00}};
    for (const auto& p : pairs) {
        EXPECT_EQ(Glyphs::JisCode(p[0], p[1]), 0) << std::hex << p[0] << " " << p[1];
        EXPECT_EQ(Glyphs::GlyphIndex(p[0], p[1]), -3135);
    }
}

TEST(GlyphIndex, TheEmptyRowsAreLeftOutSoRow13LandsOnGreek) {
    // 87 40 is row 13 cell 1; seven rows lower is row 6 cell 1, Greek alpha (83 9F).
    EXPECT_EQ(Glyphs::GlyphIndex(0x87, 0x40), Glyphs::GlyphIndex(0x83, 0x9F));
    EXPECT_EQ(Glyphs::GlyphIndex(0x87, 0x40), 470);
}

// Every two-byte code iconv converts to a JIS X 0208 character in EUC-JP
// gets that character's JIS code and its place in the file.
TEST(GlyphIndex, AgreesWithIconvForEveryJisX0208Code) {
    iconv_t cd = iconv_open("EUC-JP", "SHIFT_JIS");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (unsigned s1 = 0x81; s1 <= 0xEF; ++s1) {
        if (s1 >= 0xA0 && s1 <= 0xDF) continue;
        for (unsigned s2 = 0x40; s2 <= 0xFC; ++s2) {
            if (s2 == 0x7F) continue;
            char in[2] = {static_cast<char>(s1), static_cast<char>(s2)};
            unsigned char out[8];
            char* src = in;
            char* dst = reinterpret_cast<char*>(out);
            std::size_t srcLeft = 2, dstLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) continue;
            if (sizeof out - dstLeft != 2 || out[0] < 0xA1 || out[1] < 0xA1) continue;
            const int row = out[0] - 0xA0, cell = out[1] - 0xA0;  // 1..94
            ASSERT_EQ(Glyphs::JisCode(s1, s2), (row + 0x20) << 8 | (cell + 0x20)) << std::hex << s1 << " " << s2;
            const int expected = 94 * (row - 1) + (cell - 1) - (row <= 8 ? 0 : 658);
            ASSERT_EQ(Glyphs::GlyphIndex(s1, s2), expected) << std::hex << s1 << " " << s2;
            ASSERT_EQ(Glyphs::IndexOfJis(row, cell), expected);
            unsigned char b1, b2;
            Glyphs::JisToSjis(row, cell, b1, b2);
            ASSERT_EQ(b1, s1);
            ASSERT_EQ(b2, s2);
            ASSERT_GE(expected, 0);
            ASSERT_LT(expected, Glyphs::kRecordCount);
            ++checked;
        }
    }
    iconv_close(cd);
    EXPECT_GE(checked, 6879);  // the characters of JIS X 0208
}

TEST(GlyphLevels, NormalAndHighlightedTables) {
    const std::uint8_t normal[16] = {0x00, 0x0F, 0x1F, 0x2F, 0x3F, 0x5F, 0x6F, 0x7F,
                                     0x8F, 0x9F, 0xAF, 0xBF, 0xCF, 0xDF, 0xEF, 0xFF};
    const std::uint8_t highlighted[16] = {0xFF, 0xEF, 0xDF, 0xCF, 0xBF, 0xAF, 0x9F, 0x8F,
                                          0x7F, 0x6F, 0x5F, 0x3F, 0x2F, 0x1F, 0x0F, 0x00};
    EXPECT_EQ(std::memcmp(Glyphs::GlyphLevels[0], normal, 16), 0);
    EXPECT_EQ(std::memcmp(Glyphs::GlyphLevels[1], normal, 16), 0);
    EXPECT_EQ(std::memcmp(Glyphs::GlyphLevels[2], highlighted, 16), 0);
}

namespace {

// A 26 x 26 cell filled with a gradient, so every channel value differs.
void Gradient(TBitmap& b) {
    b.SetSize(26, 26);
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x) {
            std::uint8_t* p = b.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x * 9 + y);
            p[1] = static_cast<std::uint8_t>(y * 9 + 3);
            p[2] = static_cast<std::uint8_t>(200 - x - y);
        }
}

}  // namespace

TEST(DrawGlyph, ComposesShadeThenInkThroughTheBlendTables) {
    BGraphic::BuildTables();
    std::uint8_t shade[200], ink[200];
    // Every combination of shade and ink across the cell; pixel (x, y) has
    // shade x % 16 and ink y % 16. Left pixel of a byte in the low nibble.
    std::memset(shade, 0, sizeof shade);
    std::memset(ink, 0, sizeof ink);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            SetPixel(shade, x, y, x % 16);
            SetPixel(ink, x, y, y % 16);
        }
    for (int style = 0; style <= 2; ++style) {
        TBitmap background, glyph, before;
        Gradient(background);
        Gradient(before);
        glyph.SetSize(26, 26);
        Glyphs::DrawGlyphCell(shade, ink, style, background, glyph);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 26; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::uint8_t v = before.ScanLine(y)[3 * x + c];
                    std::uint8_t expected = v;
                    if (x < 20 && y < 20) {
                        const int l1 = Glyphs::GlyphLevels[style][x % 16], l2 = Glyphs::GlyphLevels[style][y % 16];
                        expected = BGraphic::ScreenTable[l2][BGraphic::MulTable[l1][v]];
                    }
                    ASSERT_EQ(background.ScanLine(y)[3 * x + c], expected) << style << " " << x << " " << y;
                    if (x < 20 && y < 20) {
                        ASSERT_EQ(glyph.ScanLine(y)[3 * x + c], expected);
                    }
                }
    }
}

TEST(DrawGlyph, AnEmptyGlyphLeavesThePictureInNormalStyleAndWhitensInHighlight) {
    BGraphic::BuildTables();
    std::uint8_t shade[200], ink[200];
    std::memset(shade, 0xFF, sizeof shade);
    std::memset(ink, 0, sizeof ink);
    TBitmap a, b, glyph;
    Gradient(a);
    Gradient(b);
    glyph.SetSize(26, 26);
    Glyphs::DrawGlyphCell(shade, ink, 0, a, glyph);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const int v = b.ScanLine(y)[x];
            ASSERT_EQ(a.ScanLine(y)[x], v == 0 ? 0 : v - 1);  // MulTable[255][v]
        }
    Glyphs::DrawGlyphCell(shade, ink, 2, b, glyph);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(b.ScanLine(y)[x], 255);
}

TEST(ReadGlyph, MissingFileNegativeIndexAndRecordsPastTheEndReadAsZero) {
    TempDir dir;
    WriteGlyphFile(dir / "g.dat", 3, [](int g, std::uint8_t* r) { std::memset(r, 0x11 * (g + 1), 400); });
    // A file that ends inside its fourth record.
    std::string bytes = testsupport::ReadFile(dir / "g.dat") + std::string(250, '\x77');
    testsupport::WriteFile(dir / "g.dat", bytes);
    std::FILE* f = std::fopen((dir / "g.dat").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::uint8_t shade[200], ink[200];
    auto all = [](const std::uint8_t* p, std::uint8_t v) {
        for (int i = 0; i < 200; ++i)
            if (p[i] != v) return false;
        return true;
    };
    Glyphs::ReadGlyph(f, 2, shade, ink);
    EXPECT_TRUE(all(shade, 0x33));
    EXPECT_TRUE(all(ink, 0x33));
    // Each bad read follows a good one: nothing of it may remain.
    for (int index : {-1, -3135, 4, 7149, 1 << 24}) {
        Glyphs::ReadGlyph(f, 1, shade, ink);
        ASSERT_TRUE(all(shade, 0x22));
        Glyphs::ReadGlyph(f, index, shade, ink);
        EXPECT_TRUE(all(shade, 0)) << index;
        EXPECT_TRUE(all(ink, 0)) << index;
    }
    // The partial record: what the file holds of it, zero after the end.
    Glyphs::ReadGlyph(f, 1, shade, ink);
    Glyphs::ReadGlyph(f, 3, shade, ink);
    EXPECT_TRUE(all(shade, 0x77));
    for (int i = 0; i < 200; ++i) ASSERT_EQ(ink[i], i < 50 ? 0x77 : 0) << i;
    Glyphs::ReadGlyph(f, 0, shade, ink);
    EXPECT_TRUE(all(shade, 0x11));  // the file is still usable
    std::fclose(f);
    Glyphs::ReadGlyph(nullptr, 0, shade, ink);
    EXPECT_TRUE(all(shade, 0));
}

// Without "gothic2.dat" every character draws from zeroed planes: a black
// cell in normal style, whatever was drawn before.
TEST(DrawGlyph, WithoutAGlyphFileCellsComeOutBlack) {
    TempDir dir;
    TMessageWindow w(TRect{10, 376, 630, 464}, (dir.Path() + "/").c_str());
    EXPECT_EQ(w.GlyphFile, nullptr);
    FillBitmap(w.CellBackground, 90, 120, 150);
    w.DrawGlyph(283, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(w.CellBackground.ScanLine(y)[x], 0);
}

TEST(DrawGlyph, ReadsTheRecordOfItsIndexFromTheGameFolder) {
    TempDir dir;
    WriteMarkerFile(dir / "GOTHIC2.DAT", 800);  // found whatever its letter case
    TMessageWindow w(TRect{10, 376, 630, 464}, (dir.Path() + "/").c_str());
    ASSERT_NE(w.GlyphFile, nullptr);
    for (int g : {0, 283, 399, 752 % 400}) {
        FillBitmap(w.CellBackground, 10, 20, 30);
        w.DrawGlyph(g, 0);
        EXPECT_EQ(MarkerAt(w.CellBackground, 0, 0), g);
        EXPECT_EQ(MarkerAt(w.GlyphCell, 0, 0), g);
    }
}
