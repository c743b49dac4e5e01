// SPDX-License-Identifier: GPL-3.0-or-later
// LoadFromFile: the own format's block modes and neighbours, the size rules,
// the blends, the BMP kinds and the missing-file message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "graphics/BGraphic.h"
#include "tests/graphics/PictureFixtures.h"

using namespace fixtures;

namespace {

// A picture of the given size and colour with layer (and its placement).
struct Target {
    Target(int w, int h, std::uint32_t colour = 0) {
        G.SetSize(w, h);
        G.Fill(colour);
    }
    TMyGraphic G;
};

void Place(TMyGraphic& g, int layer, int x, int y, int opacity = -1) {
    g.CurrentLayer = layer;
    g.LayerX[layer] = x;
    g.LayerY[layer] = y;
    g.LayerOpacity[layer] = opacity;
}

// Three planes: blue from the given stream, green raw 2, red raw 1.
Bytes ThreePlanes(int w, int h, Stream blue, int type = 3) {
    const int blocks = ((w + 1) / 2) * ((h + 1) / 2);
    blue.Raw(blocks, 2).Raw(blocks, 1);
    return OwnPicture(type, w, h, blue.Data());
}

}  // namespace

TEST(BitReader, ReadsLeastSignificantBitFirstAndZeroPastTheEnd) {
    const std::uint8_t bytes[] = {0xB5, 0x3C, 0xFF};
    TMyGraphic g;
    g.BitData = bytes;
    g.BitDataSize = sizeof bytes;
    EXPECT_EQ(g.ReadBits(3), 5u);     // 101
    EXPECT_EQ(g.ReadBits(5), 0x16u);  // 10110
    EXPECT_EQ(g.ReadBits(4), 0xCu);
    EXPECT_EQ(g.ReadBits(8), 0xF3u);
    EXPECT_EQ(g.ReadBits(4), 0xFu);
    EXPECT_EQ(g.ReadBits(8), 0u);
    EXPECT_EQ(g.ReadBits(1), 0u);
}

// A 4 x 4 picture: block row 0 raw, block (0, 1) below-delta, and block
// (1, 1) in the mode under test, whose left block is (0, 1) = 10 21 32 48 and
// whose block below is 50 60 70 80.
TEST(BlockModes, EachModeComputesItsSamples) {
    struct Case {
        int Mode;
        unsigned V[4];
        int Expected[4];
    } cases[] = {
        {0, {0, 0, 0, 0}, {10, 21, 32, 48}},
        {1, {0, 1, 1, 0}, {10, 22, 33, 48}},
        {2, {0, 1, 2, 3}, {9, 21, 33, 50}},
        {3, {0, 3, 7, 5}, {7, 21, 36, 50}},
        {4, {0, 7, 15, 1}, {43, 60, 78, 74}},
        {5, {63, 0, 1, 2}, {63, 0, 1, 2}},
        {6, {127, 5, 64, 100}, {127, 5, 64, 100}},
        {7, {255, 0, 128, 1}, {255, 0, 128, 1}},
    };
    for (const Case& c : cases) {
        Stream blue;
        blue.Block(7, 10, 20, 30, 40).Block(7, 50, 60, 70, 80).Block(4, 7, 8, 9, 15);
        blue.Block(c.Mode, c.V[0], c.V[1], c.V[2], c.V[3]);
        Target t(4, 4, 0x999999);
        ASSERT_TRUE(t.G.LoadFromBytes(ThreePlanes(4, 4, blue)));
        const int xs[4] = {2, 3, 2, 3}, ys[4] = {2, 2, 3, 3};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(PixelUp(t.G, xs[s], ys[s]), 0x010200 | c.Expected[s]) << "mode " << c.Mode << " sample " << s;
        EXPECT_EQ(PixelUp(t.G, 0, 0), 0x01020A);  // the picture's bottom-left pixel
        EXPECT_EQ(PixelUp(t.G, 1, 2), 0x010215);  // 21
    }
}

// The first block of a picture in the bitmap's bottom-left corner: its
// bottom samples have nothing before them (zero); its top samples' left
// falls on the end of the line below, as it was before the load. Sums wrap.
TEST(Neighbours, FirstBlockAtTheBottomLeftCorner) {
    struct Case {
        int Mode;
        unsigned V[4];
        int Bottom0, Bottom1;  // samples (0, 0) and (1, 0)
    } cases[] = {
        {0, {0, 0, 0, 0}, 0, 0},
        {1, {1, 0, 0, 0}, 1, 0},
        {2, {0, 3, 0, 0}, 255, 2},
        {3, {7, 0, 0, 0}, 4, 253},
    };
    for (const Case& c : cases) {
        Stream blue;
        blue.Block(c.Mode, c.V[0], c.V[1], c.V[2], c.V[3]).Raw(1, 0);  // block (1, 0) raw 0
        Target t(4, 2, 0x000050);  // blue 0x50 everywhere
        ASSERT_TRUE(t.G.LoadFromBytes(ThreePlanes(4, 2, blue)));
        EXPECT_EQ(PixelUp(t.G, 0, 0) & 0xFF, c.Bottom0) << "mode " << c.Mode;
        EXPECT_EQ(PixelUp(t.G, 1, 0) & 0xFF, c.Bottom1) << "mode " << c.Mode;
        // Top samples: left is line 0's pixels 2 and 3, still 0x50.
        const int bias = ModeBias[c.Mode];
        EXPECT_EQ(PixelUp(t.G, 0, 1) & 0xFF, (0x50 + static_cast<int>(c.V[2]) + bias) & 0xFF) << "mode " << c.Mode;
    }

    // Mode 4 in the first block row: the lines under the picture, or zero
    // below the bitmap.
    Stream blue;
    blue.Block(4, 7, 8, 9, 10);
    for (int y : {0, 2}) {
        Target t(2, 4, 0x000030);
        Place(t.G, 2, 0, y);
        ASSERT_TRUE(t.G.LoadFromBytes(ThreePlanes(2, 2, blue)));
        const int under = y == 0 ? 0 : 0x30;
        EXPECT_EQ(PixelUp(t.G, 0, y) & 0xFF, under + 0);
        EXPECT_EQ(PixelUp(t.G, 1, y) & 0xFF, under + 1);
        EXPECT_EQ(PixelUp(t.G, 0, y + 1) & 0xFF, under + 2);
        EXPECT_EQ(PixelUp(t.G, 1, y + 1) & 0xFF, under + 3);
    }
}

TEST(Neighbours, LeftOfARowsFirstBlockIsWhatPrecedesTheRow) {
    // A 2 x 2 picture at column 3 of line 1: its left samples are the bitmap
    // pixels at columns 1 and 2 of the same lines.
    Target t(6, 4);
    std::uint8_t* line1 = t.G.BottomRow() + t.G.RowStep();
    line1[1 * 3] = 40;
    line1[2 * 3] = 41;
    line1[t.G.RowStep() + 1 * 3] = 42;
    line1[t.G.RowStep() + 2 * 3] = 43;
    Place(t.G, 3, 3, 1);
    ASSERT_TRUE(t.G.LoadFromBytes(ThreePlanes(2, 2, Stream().Block(1, 1, 1, 1, 1))));
    EXPECT_EQ(PixelUp(t.G, 3, 1) & 0xFF, 41);
    EXPECT_EQ(PixelUp(t.G, 4, 1) & 0xFF, 42);  // the second column reaches back to column 2
    EXPECT_EQ(PixelUp(t.G, 3, 2) & 0xFF, 43);
    EXPECT_EQ(PixelUp(t.G, 4, 2) & 0xFF, 44);
    EXPECT_EQ(PixelUp(t.G, 5, 1), 0);
}

TEST(Types, ReducedOpaqueColourIsWidenedWithinEightBits) {
    // Blue 33 (above 31) loses its top bit: (33 << 3) & 0xFF = 8.
    const Bytes f = OwnPicture(0x83, 2, 2,
                               Stream()
                                   .Block(7, 33, 31, 0, 1)    // blue
                                   .Block(7, 63, 64, 1, 0)    // green
                                   .Block(7, 65, 10, 0, 0)    // red
                                   .Data());
    Target t(2, 2);
    ASSERT_TRUE(t.G.LoadFromBytes(f));
    EXPECT_EQ(PixelUp(t.G, 0, 0), (4 << 16) | (252 << 8) | 8);
    EXPECT_EQ(PixelUp(t.G, 1, 0), (40 << 16) | (0 << 8) | 248);
    EXPECT_EQ(PixelUp(t.G, 0, 1), (0 << 16) | (4 << 8) | 0);
    EXPECT_EQ(PixelUp(t.G, 1, 1), 8);
}

TEST(Types, AnyOtherTypeDecodesAsTypeFourAndReducedAlphaWidensColourOnly) {
    // alpha 255, blue 40, green 20, red 10.
    const Bytes s = Stream().Raw(1, 255).Raw(1, 40).Raw(1, 20).Raw(1, 10).Data();
    Target four(2, 2), other(2, 2), reduced(2, 2);
    ASSERT_TRUE(four.G.LoadFromBytes(OwnPicture(4, 2, 2, s)));
    ASSERT_TRUE(other.G.LoadFromBytes(OwnPicture(77, 2, 2, s)));
    ASSERT_TRUE(reduced.G.LoadFromBytes(OwnPicture(0x84, 2, 2, s)));
    const int m = BGraphic::MulTable[255][40];
    EXPECT_EQ(PixelUp(four.G, 1, 1) & 0xFF, m);
    EXPECT_EQ(std::memcmp(four.G.Bits(), other.G.Bits(), four.G.BitsSize()), 0);
    // 0x84: blue 40 << 3 = 320 & 0xFF = 64, green 80, red 40; alpha as stored.
    EXPECT_EQ(PixelUp(reduced.G, 0, 0), (39 << 16) | (79 << 8) | 63);
}

TEST(Sizes, OpaquePicturesFitTheBitmap) {
    struct Case {
        int BitmapW, BitmapH, Layer, PicW, PicH, W, H;
    } cases[] = {
        {800, 600, 0, 640, 480, 640, 480},   // a screen picture on layer 0 shrinks the bitmap
        {800, 600, 2, 640, 480, 800, 600},   // on another layer it does not
        {640, 480, 0, 1280, 480, 1280, 480}, // a larger picture enlarges it on any layer
        {640, 480, 2, 1280, 480, 1280, 480},
        {640, 480, 7, 1280, 480, 1280, 480},
        {640, 480, 3, 1280, 240, 1280, 240}, // to the picture's size, both ways
        {100, 100, 0, 320, 240, 320, 240},
        {320, 240, 0, 100, 100, 640, 480},
        {800, 600, 0, 700, 500, 800, 600},   // wider than 640: kept
    };
    for (const Case& c : cases) {
        Target t(c.BitmapW, c.BitmapH);
        Place(t.G, c.Layer, 0, 0);
        ASSERT_TRUE(t.G.LoadFromBytes(FlatPicture(3, c.PicW, c.PicH, 9)));
        EXPECT_EQ(t.G.Width(), c.W) << c.BitmapW << "x" << c.BitmapH << " layer " << c.Layer << " " << c.PicW << "x"
                                    << c.PicH;
        EXPECT_EQ(t.G.Height(), c.H);
        EXPECT_EQ(t.G.ImageRect, (TRect{0, 0, c.W, c.H}));
        EXPECT_EQ(PixelUp(t.G, 0, 0), 0x090909);
    }
}

TEST(Sizes, AlphaPicturesNeverResizeButTheBmpWithAlphaDoes) {
    Target own(640, 480);
    ASSERT_TRUE(own.G.LoadFromBytes(FlatPicture(4, 700, 500, 255)));
    EXPECT_EQ(own.G.Width(), 640);
    EXPECT_EQ(own.G.Height(), 480);

    struct Case {
        int BitmapW, BitmapH, Layer, PicW, PicH, W, H;
    } cases[] = {
        {320, 240, 2, 640, 480, 640, 480},  // narrower: grows on any layer
        {800, 600, 0, 320, 240, 800, 600},  // wider, but not below 640 x 480
        {400, 300, 0, 320, 240, 640, 480},  // wider and small: screen size on layer 0
        {400, 300, 2, 320, 240, 400, 300},
    };
    for (const Case& c : cases) {
        const auto area = static_cast<std::size_t>(c.PicW * c.PicH);
        Target t(c.BitmapW, c.BitmapH);
        Place(t.G, c.Layer, 0, 0);
        ASSERT_TRUE(t.G.LoadFromBytes(AlphaBmp(c.PicW, c.PicH, Bytes(3 * area, 200), Bytes(area, 255))));
        EXPECT_EQ(t.G.Width(), c.W) << c.BitmapW << "x" << c.BitmapH << " layer " << c.Layer;
        EXPECT_EQ(t.G.Height(), c.H);
    }
}

TEST(Placement, AlphaHeaderOffsetsAddToTheLayerPosition) {
    PictureFolder folder;
    folder.Write("fig.gsa", FlatPicture(4, 2, 2, 255, 3, 2));
    folder.Write("fig.bmp", AlphaBmp(2, 2, Bytes(12, 255), Bytes(4, 255), 3, 2));
    for (const char* name : {"fig.gsa", "fig.bmp"}) {
        Target t(200, 200);
        t.G.SetLayer(1, name, 0, 0);  // layer 1 sits at (21, 115)
        t.G.Rebuild();
        EXPECT_NE(PixelUp(t.G, 24, 117), 0) << name;
        EXPECT_NE(PixelUp(t.G, 25, 118), 0) << name;
        EXPECT_EQ(PixelUp(t.G, 23, 117), 0) << name;
        EXPECT_EQ(PixelUp(t.G, 24, 116), 0) << name;
        EXPECT_EQ(PixelUp(t.G, 26, 117), 0) << name;
    }
}

TEST(Blend, OpacityScalesTheStoredAlpha) {
    // A white picture with alpha 200 over grey 64.
    const Bytes f = OwnPicture(4, 2, 2, Stream().Raw(1, 200).Raw(3, 255).Data());
    struct Case {
        int Opacity, Expected;
    } cases[] = {
        {-1, 212},  // 199 + 13
        {128, 137}, // alpha 100: 99 + 38
        {0, 63},    // no share: 64 * 255 >> 8
        {300, 212}, // above 255 counts as 255: alpha 199, 198 + 14
    };
    for (const Case& c : cases) {
        Target t(2, 2, 0x404040);
        Place(t.G, 3, 0, 0, c.Opacity);
        ASSERT_TRUE(t.G.LoadFromBytes(f));
        EXPECT_EQ(PixelUp(t.G, 1, 1), c.Expected * 0x010101) << "opacity " << c.Opacity;
    }
}

TEST(Blend, FullAlphaDarkensOwnPicturesButCopiesBmpWithAlpha) {
    Target own(2, 2);
    ASSERT_TRUE(own.G.LoadFromBytes(FlatPicture(4, 2, 2, 255)));
    EXPECT_EQ(PixelUp(own.G, 0, 0), 0xFEFEFE);

    // BMP with alpha: 255 copies, 0 keeps, anything else moves toward the
    // source by (s - d) * a >> 8, rounding toward minus infinity.
    const Bytes bgr = {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
    const Bytes alpha = {255, 0, 128, 1};
    Target t(2, 2, 0x414141);
    t.G.LayerOpacity[0] = 0;  // not applied to BMP pictures
    ASSERT_TRUE(t.G.LoadFromBytes(AlphaBmp(2, 2, bgr, alpha)));
    EXPECT_EQ(PixelUp(t.G, 0, 0), 0xFFFFFF);
    EXPECT_EQ(PixelUp(t.G, 1, 0), 0x414141);
    EXPECT_EQ(PixelUp(t.G, 0, 1), 0xA0A0A0);  // 65 + (190 * 128 >> 8) = 160
    EXPECT_EQ(PixelUp(t.G, 1, 1), 0x404040);  // 65 + (-65 >> 8) = 64
}

TEST(Flags, OpaqueLoadsMarkLayerZeroAndAlphaLoadsTouchNothing) {
    Target t(4, 4);
    ASSERT_TRUE(t.G.LoadFromBytes(FlatPicture(4, 2, 2, 9)));
    EXPECT_TRUE(t.G.GetEmpty());
    EXPECT_EQ(t.G.LayerUsed[0], 0);
    t.G.NeedsRebuild = true;
    ASSERT_TRUE(t.G.LoadFromBytes(FlatPicture(3, 4, 4, 9)));
    EXPECT_FALSE(t.G.GetEmpty());
    EXPECT_EQ(t.G.LayerUsed[0], 1);
    EXPECT_FALSE(t.G.NeedsRebuild);
    EXPECT_EQ(t.G.LayerName[0][0], 0);  // no name is recorded
}

TEST(Bmp, PlainBmpSitsAtTheLayerPositionFromTheTopAndOtherDepthsAtTheOrigin) {
    Target t(10, 10);
    Place(t.G, 3, 5, 1);
    ASSERT_TRUE(t.G.LoadFromBytes(Bmp24(2, 2, 0xFF0000)));
    EXPECT_EQ(t.G.Width(), 10);
    EXPECT_EQ(PixelTop(t.G, 5, 1), 0xFF0000);
    EXPECT_EQ(PixelTop(t.G, 6, 2), 0xFF0000);
    EXPECT_EQ(PixelTop(t.G, 4, 1), 0);
    EXPECT_EQ(PixelTop(t.G, 5, 3), 0);
    EXPECT_EQ(t.G.LayerUsed[0], 1);

    Target layer0(10, 10);
    ASSERT_TRUE(layer0.G.LoadFromBytes(Bmp24(3, 2, 0x00FF00)));
    EXPECT_EQ(layer0.G.Width(), 3);  // layer 0 takes the picture's size
    EXPECT_EQ(layer0.G.Height(), 2);

    for (int bits : {1, 4, 8}) {
        Target any(10, 10);
        Place(any.G, 2, 5, 5);
        ASSERT_TRUE(any.G.LoadFromBytes(BmpIndexed(bits, 3, 2, 0x123456))) << bits;
        EXPECT_EQ(any.G.Width(), 3) << bits;
        EXPECT_EQ(any.G.Height(), 2) << bits;
        EXPECT_EQ(PixelTop(any.G, 0, 0), 0x123456) << bits;
        EXPECT_EQ(PixelTop(any.G, 2, 1), 0x123456) << bits;
    }
}

TEST(LoadFromFile, MissingFileShowsTheFullPathAndChangesNothing) {
    PictureFolder folder;
    folder.Write("ok.gsa", FlatPicture(3, 4, 4, 0x33));
    Target t(8, 8, 0x121212);
    t.G.SetLayer(2, "fg.gsa", 0, 0);
    testing::internal::CaptureStderr();
    t.G.LoadFromFile("nothere.gsa");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(folder.Root() + "/nothere.gsaというファイルがありません。"), std::string::npos) << err;
    EXPECT_EQ(t.G.Width(), 8);
    EXPECT_EQ(PixelUp(t.G, 0, 0), 0x121212);
    EXPECT_TRUE(t.G.NeedsRebuild);
    EXPECT_EQ(t.G.LayerUsed[0], 0);

    t.G.CurrentLayer = 2;  // the next load goes on normally
    t.G.LoadFromFile("ok.gsa");
    EXPECT_EQ(PixelUp(t.G, 0, 0), 0x333333);
    EXPECT_EQ(PixelUp(t.G, 4, 0), 0x121212);
}

TEST(LoadFromFile, ANameThatLeavesThePictureFolderIsMissing) {
    PictureFolder folder;
    std::filesystem::create_directories(folder.Path("inner"));
    folder.Write("inner/ok.gsa", FlatPicture(3, 4, 4, 0x55));
    // A picture outside the folder, reachable by "..", by "\\.." and by its absolute path.
    const std::string outside = std::filesystem::path(folder.Root()).parent_path() / "kador-outside.gsa";
    const Bytes picture = FlatPicture(3, 4, 4, 0x66);
    testsupport::WriteFile(outside, std::string(picture.begin(), picture.end()));
    const std::string base = std::filesystem::path(folder.Root()).filename();
    for (const std::string& name : {std::string("../kador-outside.gsa"), std::string("inner\\..\\..\\kador-outside.gsa"),
                                    "../" + base + "/inner/ok.gsa", outside}) {
        Target t(4, 4, 0x010203);
        testing::internal::CaptureStderr();
        t.G.LoadFromFile(name.c_str());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("というファイルがありません。"), std::string::npos) << name;
        EXPECT_EQ(PixelUp(t.G, 0, 0), 0x010203) << name;
    }
    std::remove(outside.c_str());
    // ".." inside a longer component is an ordinary name.
    folder.Write("a..b.gsa", FlatPicture(3, 4, 4, 0x77));
    Target t(4, 4);
    t.G.LoadFromFile("a..b.gsa");
    EXPECT_EQ(PixelUp(t.G, 0, 0), 0x777777);
}

TEST(LoadFromFile, NamesUseBackslashesAndAnyLetterCase) {
    PictureFolder folder;
    std::filesystem::create_directories(folder.Path("Event"));
    folder.Write("Event/Park01.GSA", FlatPicture(3, 4, 4, 0x44));
    Target t(4, 4);
    testing::internal::CaptureStderr();
    t.G.LoadFromFile("EVENT\\park01.gsa");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(PixelUp(t.G, 3, 3), 0x444444);
}

TEST(LoadFromFile, UnreadableFilesShowTheMessageToo) {
    PictureFolder folder;
    folder.Write("text.gsa", Bytes{'h', 'e', 'l', 'l', 'o'});
    folder.Write("empty.gsa", Bytes{});
    for (const char* name : {"text.gsa", "empty.gsa"}) {
        Target t(4, 4, 0x010203);
        testing::internal::CaptureStderr();
        t.G.LoadFromFile(name);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("というファイルがありません。"), std::string::npos);
        EXPECT_EQ(PixelUp(t.G, 0, 0), 0x010203);
        EXPECT_TRUE(t.G.GetEmpty());
    }
}
