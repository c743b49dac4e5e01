// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/Bitmap.h"

namespace {

// Writes straight through ScanLine at three bytes a pixel, so the bitmap must be 24-bit and (x, y)
// inside it; ScanLine gives null for a line out of range, and nothing here checks for that.
void SetPixel(TBitmap& b, int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    std::uint8_t* p = b.ScanLine(y) + x * 3;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

// Packs blue into the lowest byte and red into the third, so bytes 1, 2, 3 in memory read back as
// 0x030201.
std::uint32_t Pixel(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + x * 3;
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

// A little BMP file in memory: 24-bit or 4-bit, bottom-up.
std::vector<std::uint8_t> MakeBmp(int w, int h, int bpp, const std::vector<std::uint8_t>& pixelRows,
                                  int paletteEntries = 0) {
    // BMP lines are padded to whole 32-bit words: three 4-bit pixels are 12 bits and take 4 bytes,
    // two 24-bit pixels are 48 bits and take 8.
    const int line = ((w * bpp + 31) / 32) * 4;
    const int palBytes = paletteEntries * 4;
    // The pixels follow a 14-byte file header, a 40-byte info header and the palette, so 16
    // entries put them at 54 + 64 = 118.
    const auto off = static_cast<std::size_t>(54 + palBytes);
    std::vector<std::uint8_t> f(off + static_cast<std::size_t>(line * h), 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (std::size_t i = 0; i < 4; ++i) f[at + i] = (v >> (8 * i)) & 0xFF;
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<std::uint32_t>(f.size()));
    put32(10, static_cast<std::uint32_t>(off));
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A positive height marks the lines as stored bottom-up, so pixelRows must begin with the
    // bottom line and include each line's padding.
    put32(22, static_cast<std::uint32_t>(h));
    f[26] = 1;
    f[28] = static_cast<std::uint8_t>(bpp);
    put32(46, static_cast<std::uint32_t>(paletteEntries));
    for (std::size_t i = 0; i < static_cast<std::size_t>(paletteEntries); ++i)
        put32(54 + i * 4, static_cast<std::uint32_t>(i * 0x111111));
    // The copy is capped at the room behind the headers; rows given too short leave the rest zero.
    std::memcpy(f.data() + off, pixelRows.data(), std::min<std::size_t>(pixelRows.size(), f.size() - off));
    return f;
}

}  // namespace

TEST(Bitmap, LinesAreStoredBottomFirstWithPaddedStride) {
    TBitmap b;
    b.SetSize(5, 3);  // 15 bytes a line, padded to 16
    EXPECT_EQ(b.Stride(), 16);
    EXPECT_EQ(b.BitsSize(), 48u);
    EXPECT_EQ(b.ScanLine(2), b.Bits());
    EXPECT_EQ(b.ScanLine(0) - b.ScanLine(1), 16);
    EXPECT_EQ(b.ScanLine(3), nullptr);
    EXPECT_EQ(b.ScanLine(-1), nullptr);
}

TEST(Bitmap, ResizeKeepsTopLeftAndRefusesHugeSizes) {
    TBitmap b;
    b.SetSize(4, 4);
    SetPixel(b, 1, 1, 1, 2, 3);
    ASSERT_TRUE(b.SetHeight(6));
    ASSERT_TRUE(b.SetWidth(2));
    EXPECT_EQ(Pixel(b, 1, 1), 0x030201u);
    // Its own size again: the pixels stay where they are.
    const std::uint8_t* bits = b.Bits();
    ASSERT_TRUE(b.SetSize(2, 6));
    EXPECT_EQ(b.Bits(), bits);
    EXPECT_EQ(Pixel(b, 1, 1), 0x030201u);
    // A refused size leaves the old dimensions standing, while a negative width is accepted below
    // and becomes 0.
    EXPECT_FALSE(b.SetSize(TBitmap::MaxDimension + 1, 10));
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.Height(), 6);
    EXPECT_TRUE(b.SetSize(-5, 3));
    EXPECT_EQ(b.Width(), 0);
}

TEST(Canvas, CopyRectClipsAtEveryEdge) {
    // Each source pixel gets its own value from 1 to 16, so a 0 in the destination can only mean
    // that nothing was copied there.
    TBitmap src, dst;
    src.SetSize(4, 4);
    dst.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) SetPixel(src, x, y, static_cast<std::uint8_t>(y * 4 + x + 1), 0, 0);
    // Destination partly left of and above the bitmap; source partly outside too.
    dst.Canvas.CopyRect(TRect{-1, -1, 3, 3}, src.Canvas, TRect{0, 0, 4, 4});
    EXPECT_EQ(Pixel(dst, 0, 0), 6u);  // source (1, 1)
    EXPECT_EQ(Pixel(dst, 1, 1), 11u);
    EXPECT_EQ(Pixel(dst, 3, 3), 0u);  // untouched
    TBitmap dst2;
    dst2.SetSize(4, 4);
    // Source and destination are 3 apart, so only destination pixels from (3, 3) on have a source
    // inside the bitmap.
    dst2.Canvas.CopyRect(TRect{1, 1, 5, 5}, src.Canvas, TRect{-2, -2, 2, 2});
    EXPECT_EQ(Pixel(dst2, 3, 3), 1u);  // source (0, 0)
    EXPECT_EQ(Pixel(dst2, 2, 2), 0u);  // its source (-1, -1) is outside
}

TEST(Canvas, SrcPaintOrsAndStretchingScales) {
    TBitmap src, dst;
    src.SetSize(2, 1);
    dst.SetSize(4, 2);
    SetPixel(src, 0, 0, 0x0F, 0, 0);
    SetPixel(src, 1, 0, 0xF0, 0, 0);
    // Both axes double: destination columns 0 and 1 repeat source column 0, columns 2 and 3 repeat
    // column 1, and the single line fills both lines.
    dst.Canvas.CopyRect(TRect{0, 0, 4, 2}, src.Canvas, TRect{0, 0, 2, 1});
    EXPECT_EQ(Pixel(dst, 0, 0), 0x0Fu);
    EXPECT_EQ(Pixel(dst, 1, 1), 0x0Fu);
    EXPECT_EQ(Pixel(dst, 2, 0), 0xF0u);
    EXPECT_EQ(Pixel(dst, 3, 1), 0xF0u);
    TBitmap one;
    one.SetSize(1, 1);
    SetPixel(one, 0, 0, 0x30, 0x01, 0);
    dst.Canvas.CopyMode = TCopyMode::cmSrcPaint;
    dst.Canvas.CopyRect(TRect{0, 0, 1, 1}, one.Canvas, TRect{0, 0, 1, 1});
    // Blue is 0x0F | 0x30 = 0x3F and green 0 | 0x01; a plain copy would have given 0x0130.
    EXPECT_EQ(Pixel(dst, 0, 0), 0x013Fu);
}

TEST(Bmp, ReadsTwentyFourAndFourBitFiles) {
    // 2 x 2, 24-bit: bottom line first in the file.
    std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    TBitmap b;
    ASSERT_TRUE(b.LoadBmp(MakeBmp(2, 2, 24, rows).data(), MakeBmp(2, 2, 24, rows).size()));
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Pixel(b, 0, 1), 0x030201u);  // bottom line
    EXPECT_EQ(Pixel(b, 1, 0), 0x0C0B0Au);  // top line

    // 3 x 2, 4-bit: pixels stay nibbles, even column in the high nibble.
    std::vector<std::uint8_t> nib = {0x12, 0x30, 0, 0, 0xAB, 0xC0, 0, 0};
    // Three nibbles fill a byte and a half, so the low nibble of each line's second byte is
    // padding, as are the two bytes after it.
    auto file = MakeBmp(3, 2, 4, nib, 16);
    TBitmap m;
    ASSERT_TRUE(m.LoadBmp(file.data(), file.size()));
    EXPECT_EQ(m.PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_EQ(m.ScanLine(1)[0], 0x12);  // the file's first line is the bottom one
    EXPECT_EQ(m.ScanLine(0)[0], 0xAB);
}

TEST(Bmp, RejectsFilesThatLieAboutTheirSize) {
    std::vector<std::uint8_t> rows(16, 0);
    TBitmap b;
    // The bitmap starts 3 wide and the good file is 2 wide, so a width still 3 after a failed load
    // shows that the load did not resize it.
    b.SetSize(3, 3);
    auto good = MakeBmp(2, 2, 24, rows);
    struct Case {
        const char* What;
        std::size_t At;
        std::uint32_t Value;
    };
    const Case cases[] = {
        {"huge width", 18, 100000},
        {"zero height", 22, 0},
        {"pixel offset past the end", 10, 1000},
        {"compressed", 30, 1},
        {"odd depth", 28, 16},
    };
    for (const Case& c : cases) {
        auto f = good;
        // Each case overwrites four bytes of a fresh copy, low byte first, so just one lie is
        // tested at a time.
        for (std::size_t i = 0; i < 4 && c.At + i < f.size(); ++i) f[c.At + i] = (c.Value >> (8 * i)) & 0xFF;
        if (c.At == 28) f[29] = 0;
        EXPECT_FALSE(b.LoadBmp(f.data(), f.size())) << c.What;
        EXPECT_EQ(b.Width(), 3) << c.What;  // unchanged
    }
    // Only the length passed in is short: 69 of the file's 70 bytes, which cuts the last line's
    // padding and no pixel, and must still be refused.
    EXPECT_FALSE(b.LoadBmp(good.data(), good.size() - 1)) << "truncated";
}
