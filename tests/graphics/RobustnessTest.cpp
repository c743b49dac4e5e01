// SPDX-License-Identifier: GPL-3.0-or-later
// What a picture file says is not trusted: broken sizes, short streams,
// offsets past the file and far-away positions; clipped pictures; and the
// fast decoding paths checked against a literal model of the code.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>

#include "graphics/BGraphic.h"
#include "tests/graphics/PictureFixtures.h"

using namespace fixtures;

namespace {

void SetLe32(Bytes& b, std::size_t at, std::int32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

Bytes Patched(Bytes b, std::size_t at, std::int32_t v) {
    SetLe32(b, at, v);
    return b;
}

Bytes Cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

// The literal model: sample (x, r) of a plane at origin + r * stride +
// x * step; reads before the buffer are zero; bit i of the stream is bit
// i % 8 of byte i / 8, zero past the end.
struct Model {
    const Bytes& Data;
    std::size_t Bit = 0;
    unsigned Read(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++Bit) {
            const std::size_t at = PictureHeaderSize + Bit / 8;
            if (at < Data.size() && (Data[at] >> (Bit % 8)) & 1) v |= 1u << i;
        }
        return v;
    }
    void Plane(Bytes& buf, std::size_t origin, int stride, int step, int w, int h) {
        for (int k = 0; 2 * k < h; ++k)
            for (int j = 0; 2 * j < w; ++j) {
                const int mode = static_cast<int>(Read(3));
                unsigned v[4];
                for (unsigned& x : v) x = Read(ModeBits[mode]);
                for (int s = 0; s < 4; ++s) {
                    const int x = 2 * j + (s & 1), r = 2 * k + (s >> 1);
                    if (x >= w || r >= h) continue;
                    const std::size_t at = origin + static_cast<std::size_t>(r * stride + x * step);
                    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(at) - (mode <= 3 ? 2 * step : 2 * stride);
                    const int ref = mode <= 4 && from >= 0 ? buf[static_cast<std::size_t>(from)] : 0;
                    buf[at] = static_cast<std::uint8_t>(ref + static_cast<int>(v[s]) + ModeBias[mode]);
                }
            }
    }
};

Bytes RandomStream(std::mt19937& rng, std::size_t maxBytes) {
    Bytes s(rng() % (maxBytes + 1));
    // Low mode numbers are common in real pictures: bias the bytes toward
    // small values so that the delta modes turn up.
    for (auto& b : s) b = static_cast<std::uint8_t>(rng() % 4 == 0 ? rng() : rng() & rng() & rng());
    return s;
}

// A random number in 0..n-1.
int Below(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

}  // namespace

TEST(Untrusted, BrokenHeadersDrawNothingAndChangeNothing) {
    const Bytes good = FlatPicture(3, 4, 4, 0x55);
    const Bytes goodAlpha = FlatPicture(4, 4, 4, 0x55);
    const Bytes goodBmp = AlphaBmp(2, 2, Bytes(12, 9), Bytes(4, 255));
    struct Case {
        const char* What;
        Bytes File;
    } cases[] = {
        {"width 0", Patched(good, 196, 0)},
        {"negative height", Patched(good, 200, -4)},
        {"width past the limit", Patched(good, 196, 16385)},
        {"area past the limit", Patched(Patched(good, 196, 5000), 200, 5000)},
        {"alpha: huge height", Patched(goodAlpha, 200, INT32_MAX)},
        {"alpha: negative width", Patched(goodAlpha, 196, INT32_MIN)},
        {"header cut short", Cut(good, 100)},
        {"signature only", Cut(good, 4)},
        {"BMP with alpha: width 0", Patched(goodBmp, 18, 0)},
        {"BMP with alpha: negative height", Patched(goodBmp, 22, -2)},
    };
    for (const Case& c : cases) {
        TMyGraphic g;
        g.SetSize(6, 6);
        g.Fill(0x0A0B0C);
        g.SetLayer(2, "x.gsa", 0, 0);
        EXPECT_TRUE(g.LoadFromBytes(c.File)) << c.What;
        EXPECT_EQ(g.Width(), 6) << c.What;
        EXPECT_EQ(g.Height(), 6) << c.What;
        EXPECT_EQ(PixelUp(g, 0, 0), 0x0A0B0C) << c.What;
        EXPECT_TRUE(g.NeedsRebuild) << c.What;
    }
}

TEST(Untrusted, FilesThatHoldLessThanTheySayAreRefused) {
    const Bytes bmp = AlphaBmp(4, 4, Bytes(48, 9), Bytes(16, 255));
    const Bytes plain = Bmp24(4, 4, 0xFFFFFF);
    struct Case {
        const char* What;
        Bytes File;
    } cases[] = {
        {"BMP with alpha: pixels past the end", Patched(bmp, 10, 1 << 30)},
        {"BMP with alpha: planes cut short", Cut(bmp, 54 + 48 + 8)},
        {"BMP with alpha: size beyond the data", Patched(Patched(bmp, 18, 4000), 22, 4000)},
        {"BMP: pixels past the end", Patched(plain, 10, -1)},
        {"BMP: cut short", Cut(plain, 60)},
        {"BMP: huge size", Patched(Patched(plain, 18, 16000), 22, 16000)},
        {"BMP: header only", Cut(plain, 54)},
        {"not a picture", Bytes(300, 0x42)},
    };
    for (const Case& c : cases) {
        TMyGraphic g;
        g.SetSize(6, 6);
        g.Fill(0x0A0B0C);
        EXPECT_FALSE(g.LoadFromBytes(c.File)) << c.What;
        EXPECT_EQ(g.Width(), 6) << c.What;
        EXPECT_EQ(PixelUp(g, 5, 5), 0x0A0B0C) << c.What;
        EXPECT_TRUE(g.GetEmpty()) << c.What;
    }
    // The BMP with alpha's trailer is not needed: missing offsets read as 0.
    TMyGraphic g;
    g.SetSize(4, 4);
    EXPECT_TRUE(g.LoadFromBytes(Cut(bmp, bmp.size() - 16)));
    EXPECT_EQ(PixelUp(g, 0, 0), 0x090909);
}

TEST(Untrusted, AStreamThatEndsEarlyReadsAsZeroBits) {
    RgbaImage img = TestImage(64, 48, 3, true);
    for (int type : {3, 4}) {
        const Bytes full = EncodePicture(img, type, 0, 0);
        const std::size_t cut = PictureHeaderSize + (full.size() - PictureHeaderSize) / 3;
        Bytes padded = Cut(full, cut);
        padded.resize(full.size() + 64, 0);
        TMyGraphic a, b;
        for (TMyGraphic* g : {&a, &b}) {
            g->SetSize(64, 48);
            g->Fill(0x203040);
        }
        ASSERT_TRUE(a.LoadFromBytes(Cut(full, cut)));
        ASSERT_TRUE(b.LoadFromBytes(padded));
        EXPECT_EQ(std::memcmp(a.Bits(), b.Bits(), a.BitsSize()), 0) << type;
    }
}

TEST(Untrusted, FarAwayPositionsDrawNothing) {
    const Bytes files[] = {FlatPicture(3, 4, 4, 0x55), FlatPicture(4, 4, 4, 0x55), Bmp24(4, 4, 0x555555),
                           AlphaBmp(4, 4, Bytes(48, 0x55), Bytes(16, 255))};
    const std::int32_t positions[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN},
                                         {-4, 0}, {6, 0}, {0, 6}, {0, -4}};
    auto untouched = [](TMyGraphic& g) {
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                if (PixelUp(g, x, y) != 0x0A0B0C) return false;
        return true;
    };
    for (const Bytes& f : files)
        for (const auto& p : positions) {
            TMyGraphic g;
            g.SetSize(6, 6);
            g.Fill(0x0A0B0C);
            g.CurrentLayer = 2;
            g.LayerX[2] = p[0];
            g.LayerY[2] = p[1];
            g.LoadFromBytes(f);
            EXPECT_TRUE(untouched(g)) << p[0] << "," << p[1];
        }
    // Far offsets in the picture's own header (the layer at 0, 0).
    const Bytes offset[] = {FlatPicture(4, 4, 4, 0x55, INT32_MAX, INT32_MIN),
                            FlatPicture(4, 4, 4, 0x55, INT32_MIN, INT32_MAX),
                            AlphaBmp(4, 4, Bytes(48, 0x55), Bytes(16, 255), INT32_MIN, INT32_MAX)};
    for (const Bytes& f : offset) {
        TMyGraphic g;
        g.SetSize(6, 6);
        g.Fill(0x0A0B0C);
        g.CurrentLayer = 2;
        g.LoadFromBytes(f);
        EXPECT_TRUE(untouched(g));
    }
    // A layer number outside the slots is taken as the nearest slot.
    TMyGraphic g;
    g.SetSize(6, 6);
    g.CurrentLayer = 1000;
    EXPECT_TRUE(g.LoadFromBytes(FlatPicture(4, 2, 2, 0x55)));
}

// A picture that reaches past the bitmap shows exactly the part of it that
// would be there in a larger bitmap, and nothing else changes.
TEST(Clipping, TheVisiblePartIsThePictureItself) {
    const RgbaImage img = TestImage(37, 29, 11, true);
    const int placements[][2] = {{-5, -3}, {-36, 10}, {20, -28}, {30, 20}, {-10, 25}, {2, 2}};
    for (int type : {3, 0x83, 4, 0x84}) {
        const Bytes file = EncodePicture(img, type, 0, 0);
        for (const auto& p : placements) {
            // The reference: the same picture well inside a large bitmap.
            TMyGraphic big, small;
            big.SetSize(200, 200);
            big.Fill(0x336699);
            big.CurrentLayer = 2;
            big.LayerX[2] = 80 + p[0];
            big.LayerY[2] = 80 + p[1];
            ASSERT_TRUE(big.LoadFromBytes(file));
            small.SetSize(40, 30);
            small.Fill(0x336699);
            small.CurrentLayer = 2;
            small.LayerX[2] = p[0];
            small.LayerY[2] = p[1];
            ASSERT_TRUE(small.LoadFromBytes(file));
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(PixelUp(small, x, y), PixelUp(big, 80 + x, 80 + y))
                        << "type " << type << " at " << p[0] << "," << p[1] << " pixel " << x << "," << y;
        }
    }
}

// Random streams into random bitmaps (old content and line padding
// included) against the literal model: every byte of the pixel storage.
TEST(DecoderPaths, OpaquePicturesMatchTheLinearModel) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 500; ++round) {
        // The last rounds have wide rows: long runs of blocks within a row.
        const int bw = 1 + Below(rng, round < 400 ? 13 : 90), bh = 1 + Below(rng, 13);
        const int w = 1 + Below(rng, bw), h = 1 + Below(rng, bh);
        const int x0 = Below(rng, bw - w + 1), y0 = Below(rng, bh - h + 1);
        const int type = rng() % 2 ? 3 : 0x83;
        const Bytes file = OwnPicture(type, w, h, RandomStream(rng, static_cast<std::size_t>(3 * w * h)));
        TMyGraphic g;
        g.SetSize(bw, bh);
        for (std::size_t i = 0; i < g.BitsSize(); ++i) g.Bits()[i] = static_cast<std::uint8_t>(rng());
        Bytes expected(g.Bits(), g.Bits() + g.BitsSize());
        g.CurrentLayer = 2;
        g.LayerX[2] = x0;
        g.LayerY[2] = y0;
        ASSERT_TRUE(g.LoadFromBytes(file));

        Model m{file};
        const auto origin = static_cast<std::size_t>(y0 * g.RowStep() + x0 * 3);
        for (std::size_t c = 0; c < 3; ++c) m.Plane(expected, origin + c, g.RowStep(), 3, w, h);
        if (type == 0x83)
            for (int r = 0; r < h; ++r)
                for (int x = 0; x < w; ++x) {
                    std::uint8_t* p = expected.data() + origin + r * g.RowStep() + x * 3;
                    p[0] = static_cast<std::uint8_t>(p[0] << 3);
                    p[1] = static_cast<std::uint8_t>(p[1] << 2);
                    p[2] = static_cast<std::uint8_t>(p[2] << 2);
                }
        ASSERT_EQ(std::memcmp(expected.data(), g.Bits(), expected.size()), 0)
            << "round " << round << ": " << w << "x" << h << " at " << x0 << "," << y0 << " in " << bw << "x" << bh;
    }
}

TEST(DecoderPaths, AlphaPlanesMatchTheLinearModel) {
    std::mt19937 rng(777);
    for (int round = 0; round < 300; ++round) {
        // The last rounds have wide rows, as the opaque test's do.
        const int w = 1 + Below(rng, round < 240 ? 11 : 90), h = 1 + Below(rng, 11);
        const auto area = static_cast<std::size_t>(w * h);
        const Bytes file = OwnPicture(4, w, h, RandomStream(rng, 4 * area));
        Bytes colour(3 * area), alpha(area);
        TMyGraphic g;
        ASSERT_TRUE(g.DecodeAlphaPlanes(file, colour.data(), alpha.data()));
        Bytes wantColour(3 * area, 0), wantAlpha(area, 0);
        Model m{file};
        m.Plane(wantAlpha, 0, w, 1, w, h);
        for (std::size_t c = 0; c < 3; ++c) m.Plane(wantColour, c, 3 * w, 3, w, h);
        ASSERT_EQ(alpha, wantAlpha) << "round " << round << ": " << w << "x" << h;
        ASSERT_EQ(colour, wantColour) << "round " << round << ": " << w << "x" << h;
    }
}
