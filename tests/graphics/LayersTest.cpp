// SPDX-License-Identifier: GPL-3.0-or-later
// The layer model, the blend tables, the pixel helpers and the folders of
// BGraphic / TMyGraphic.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "graphics/BGraphic.h"
#include "tests/graphics/PictureFixtures.h"

using namespace fixtures;

namespace {

std::string Name(const BGraphic& g, int layer) {
    return std::string(g.LayerName[layer], strnlen(g.LayerName[layer], 14));
}

// Counts the hook calls; everything else is the real loader.
class NotifyCounter : public TMyGraphic {
public:
    void LoadingNotify(bool starting) override { (starting ? Starts : Ends) += 1; }
    int Starts = 0, Ends = 0;
};

}  // namespace

// Declared first: the folders before any test changes them.
TEST(Folders, DefaultToTheCurrentFolderAndJoinEitherSeparator) {
    EXPECT_EQ(BGraphic::ImagePath("park.gsa"), ".\\park.gsa");
    EXPECT_EQ(BGraphic::DataPath("prof.dat"), ".\\prof.dat");
    struct Case {
        const char* Folder;
        const char* Expected;
    } cases[] = {
        {"", "park.gsa"},
        {"/game/Graphics/", "/game/Graphics/park.gsa"},
        {"C:\\game\\Graphics\\", "C:\\game\\Graphics\\park.gsa"},
        {"/game/Graphics", "/game/Graphics\\park.gsa"},
    };
    for (const Case& c : cases) {
        BGraphic::SetImageFolder(c.Folder);
        BGraphic::SetDataFolder(c.Folder);
        EXPECT_EQ(BGraphic::ImagePath("park.gsa"), c.Expected) << c.Folder;
        EXPECT_EQ(BGraphic::DataPath("park.gsa"), c.Expected) << c.Folder;
    }
    BGraphic::SetImageFolder(".\\");
    BGraphic::SetDataFolder(".\\");
}

TEST(BlendTables, HoldTheirFormulas) {
    TMyGraphic g;  // the first construction builds them
    EXPECT_EQ(BGraphic::MulTable[255][255], 254);
    EXPECT_EQ(BGraphic::MulTable[128][200], 100);
    EXPECT_EQ(BGraphic::MulTable[0][255], 0);
    EXPECT_EQ(BGraphic::ScreenTable[0][77], 77);
    EXPECT_EQ(BGraphic::ScreenTable[255][0], 255);
    EXPECT_EQ(BGraphic::ScreenTable[100][50], 130);  // 100 * 205 / 255 + 50
    EXPECT_EQ(BGraphic::MaskTable[128][0], 0);
    EXPECT_EQ(BGraphic::MaskTable[130][0], 8);
    EXPECT_EQ(BGraphic::MaskTable[11][255], 42);
    EXPECT_EQ(BGraphic::MaskTable[200][100], 255);
    EXPECT_EQ(BGraphic::MaskTable[0][0], 0);
}

TEST(Layers, NewPictureIsEmptyWithOwnAlphaEverywhere) {
    TMyGraphic g;
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_FALSE(g.NeedsRebuild);
    EXPECT_EQ(g.CurrentLayer, 0);
    EXPECT_EQ(g.Width(), 0);
    EXPECT_EQ(g.ImageRect, (TRect{0, 0, 0, 0}));
    for (int i = 0; i < BGraphic::LayerCount; ++i) {
        EXPECT_EQ(g.LayerUsed[i], 0);
        EXPECT_EQ(g.LayerOpacity[i], -1);
        EXPECT_EQ(g.LayerName[i][0], 0);
    }
}

TEST(Layers, SetLayerRecordsLayersZeroToSevenAndShiftsLayerOne) {
    TMyGraphic g;
    g.SetLayer(1, "girl.gsa", 0, 0);
    EXPECT_EQ(g.LayerX[1], 21);
    EXPECT_EQ(g.LayerY[1], 115);
    g.SetLayer(3, "a_very_long_picture_name.gsa", -5, 7);
    EXPECT_EQ(Name(g, 3), "a_very_long_p");  // 13 characters
    EXPECT_EQ(g.LayerX[3], -5);
    EXPECT_EQ(g.LayerY[3], 7);
    EXPECT_EQ(g.LayerUsed[3], 1);
    EXPECT_TRUE(g.NeedsRebuild);
    EXPECT_FALSE(g.GetEmpty());

    TMyGraphic h;
    for (int layer : {8, 9, -1}) h.SetLayer(layer, "x.gsa", 1, 1);
    EXPECT_TRUE(h.GetEmpty());
    EXPECT_FALSE(h.NeedsRebuild);
    EXPECT_EQ(h.LayerUsed[8], 0);
    EXPECT_EQ(h.LayerName[8][0], 0);
}

TEST(Layers, RemoveLayerActsOnSlotsZeroToEight) {
    TMyGraphic g;
    g.SetLayerOpacity(8, 40);
    EXPECT_EQ(g.LayerOpacity[8], 40);
    g.SetLayerOpacity(9, 40);  // ignored
    g.RemoveLayer(8);          // a free slot: still asks for a rebuild
    EXPECT_TRUE(g.NeedsRebuild);
    EXPECT_EQ(g.LayerOpacity[8], -1);
    EXPECT_TRUE(g.GetEmpty());

    g.SetLayer(0, "bg.gsa", 0, 0);
    g.SetLayer(2, "fg.gsa", 0, 0);
    g.NeedsRebuild = false;
    g.RemoveLayer(0);
    EXPECT_TRUE(g.NeedsRebuild);
    EXPECT_FALSE(g.GetEmpty());  // layer 2 is still there
    g.RemoveLayer(2);
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_EQ(Name(g, 2), "fg.gsa");  // names stay
}

TEST(Layers, ClearLayersFreesUsedSlotsAndKeepsTheRest) {
    TMyGraphic g;
    g.NeedsRebuild = true;
    g.ClearLayers();  // nothing in use
    EXPECT_FALSE(g.NeedsRebuild);
    EXPECT_TRUE(g.GetEmpty());

    g.SetLayer(1, "girl.gsa", 10, 20);
    g.SetLayerOpacity(1, 99);
    g.ClearLayers();
    EXPECT_TRUE(g.NeedsRebuild);
    EXPECT_TRUE(g.GetEmpty());
    EXPECT_EQ(g.LayerUsed[1], 0);
    EXPECT_EQ(Name(g, 1), "girl.gsa");
    EXPECT_EQ(g.LayerX[1], 31);
    EXPECT_EQ(g.LayerOpacity[1], 99);

    // A slot marked with another non-zero value (from a save slot) is not
    // freed, and the picture is not empty.
    g.LayerUsed[4] = 2;
    g.ClearLayers();
    EXPECT_EQ(g.LayerUsed[4], 2);
    EXPECT_FALSE(g.NeedsRebuild);
    EXPECT_FALSE(g.GetEmpty());
}

TEST(Layers, SameLayersComparesUsedNamesOnlyAndCopyLayersCarriesThem) {
    TMyGraphic a, b;
    a.SetLayer(0, "bg.gsa", 0, 0);
    a.SetLayer(2, "fg.gsa", 5, 5);
    b.SetLayer(0, "bg.gsa", 100, 100);
    b.SetLayer(2, "fg.gsa", 0, 0);
    EXPECT_FALSE(BGraphic::SameLayers(a, b));  // both still need a rebuild
    a.NeedsRebuild = b.NeedsRebuild = false;
    EXPECT_TRUE(BGraphic::SameLayers(a, b));  // positions do not count
    b.SetLayer(2, "FG.gsa", 0, 0);
    b.NeedsRebuild = false;
    EXPECT_FALSE(BGraphic::SameLayers(a, b));  // names compare with case
    std::strcpy(a.LayerName[5], "stale.gsa");  // free slots' names do not count
    b.SetLayer(2, "fg.gsa", 0, 0);
    b.NeedsRebuild = false;
    EXPECT_TRUE(BGraphic::SameLayers(&a, &b));

    TMyGraphic c;
    a.SetLayerOpacity(2, 77);
    a.NeedsRebuild = true;
    BGraphic::CopyLayers(c, a);
    EXPECT_EQ(Name(c, 2), "fg.gsa");
    EXPECT_EQ(c.LayerX[2], 5);
    EXPECT_EQ(c.LayerUsed[0], 1);
    EXPECT_TRUE(c.NeedsRebuild);
    EXPECT_FALSE(c.GetEmpty());
    EXPECT_EQ(c.LayerOpacity[2], -1);  // not copied
    EXPECT_EQ(c.Width(), 0);            // nor are pixels
}

TEST(LayerRecord, HasTheSaveSlotLayout) {
    TMyGraphic g;
    g.SetLayer(0, "bg.gsa", 0, 0);
    g.SetLayer(1, "girl.gsa", 100, -50);  // stored as 121, 65
    g.LayerUsed[8] = 1;
    std::memcpy(g.LayerName[8], "fourteen_chars", 14);  // no NUL: all 14 bytes are kept
    g.LayerX[8] = -2;
    g.LayerY[8] = 0x01020304;
    std::uint8_t r[BGraphic::LayerRecordSize];
    g.WriteLayers(r);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 1);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 9)), "bg.gsa");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 9 + 14)), "girl.gsa");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r + 9 + 8 * 14), 14), "fourteen_chars");
    EXPECT_EQ(r[135 + 4], 121);
    EXPECT_EQ(r[171 + 4], 65);
    const std::uint8_t minusTwo[4] = {0xFE, 0xFF, 0xFF, 0xFF}, y8[4] = {4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(r + 135 + 32, minusTwo, 4), 0);
    EXPECT_EQ(std::memcmp(r + 171 + 32, y8, 4), 0);
    EXPECT_EQ(r[207], 0);  // not empty
}

TEST(LayerRecord, RoundTripsThroughAFileAndAShortReadKeepsTheRest) {
    testsupport::TempDir dir;
    TMyGraphic g;
    g.SetLayer(2, "fg.gsa", 7, 9);
    std::FILE* f = std::fopen((dir / "slot").c_str(), "wb");
    ASSERT_TRUE(g.WriteLayers(f));
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadFile(dir / "slot").size(), 208u);

    TMyGraphic h;
    h.LayerX[2] = 1234;
    f = std::fopen((dir / "slot").c_str(), "rb");
    h.ReadLayers(f);
    std::fclose(f);
    EXPECT_EQ(Name(h, 2), "fg.gsa");
    EXPECT_EQ(h.LayerX[2], 7);
    EXPECT_EQ(h.LayerY[2], 9);
    EXPECT_TRUE(h.NeedsRebuild);
    EXPECT_FALSE(h.GetEmpty());  // from the record, before any rebuild

    // Only the use flags and half the names: positions and EmptyFlag stay.
    std::uint8_t r[BGraphic::LayerRecordSize];
    g.WriteLayers(r);
    TMyGraphic k;
    k.LayerX[2] = 55;
    k.ReadLayers(r, 70);
    EXPECT_EQ(k.LayerUsed[2], 1);
    EXPECT_EQ(Name(k, 2), "fg.gsa");
    EXPECT_EQ(k.LayerX[2], 55);
    EXPECT_TRUE(k.GetEmpty());
    EXPECT_TRUE(k.NeedsRebuild);
}

TEST(Rebuild, LoadsEveryUsedLayerInOrderOverThePixels) {
    PictureFolder folder;
    folder.Write("bg.gsa", FlatPicture(3, 640, 480, 100));
    folder.Write("fg.gsa", FlatPicture(4, 4, 4, 255));  // white, alpha 255
    folder.Write("top.gsa", FlatPicture(3, 2, 2, 7));

    NotifyCounter g;
    g.SetSize(640, 480);
    g.Fill(0);
    g.SetLayer(0, "bg.gsa", 0, 0);
    g.SetLayer(2, "fg.gsa", 10, 20);
    g.SetLayer(5, "", 0, 0);  // used but nameless: skipped
    // Slot 8 can only be filled through a record (or CopyLayers).
    std::uint8_t r[BGraphic::LayerRecordSize];
    g.WriteLayers(r);
    r[8] = 1;
    std::memcpy(r + 9 + 8 * 14, "top.gsa", 8);
    std::memset(r + 135 + 32, 0, 4);
    r[135 + 32] = 3;  // x 3
    std::memset(r + 171 + 32, 0, 4);
    g.ReadLayers(r, sizeof r);
    g.CurrentLayer = 6;
    g.Rebuild();

    EXPECT_EQ(PixelUp(g, 0, 0), 0x646464);
    EXPECT_EQ(PixelUp(g, 10, 20), 0xFEFEFE);  // 255 * 255 >> 8 over the background share 0
    EXPECT_EQ(PixelUp(g, 13, 23), 0xFEFEFE);
    EXPECT_EQ(PixelUp(g, 14, 20), 0x646464);
    EXPECT_EQ(PixelUp(g, 3, 0), 0x070707);  // slot 8, drawn last
    EXPECT_EQ(PixelUp(g, 5, 0), 0x646464);
    EXPECT_FALSE(g.NeedsRebuild);
    EXPECT_EQ(g.CurrentLayer, 0);
    EXPECT_EQ(g.Starts, 3);
    EXPECT_EQ(g.Ends, 4);  // one per picture and one at the end

    // Nothing to do: no file is read, CurrentLayer goes back to 0.
    g.CurrentLayer = 4;
    g.Rebuild();
    EXPECT_EQ(g.Starts, 3);
    EXPECT_EQ(g.CurrentLayer, 0);
}

TEST(Pixels, RowsAreStoredBottomLineFirstWithPaddedSteps) {
    TMyGraphic g;
    g.SetSize(5, 3);
    EXPECT_EQ(g.ImageRect, (TRect{0, 0, 5, 3}));
    EXPECT_EQ(g.RowStep(), 16);  // 15 rounded up to 4
    EXPECT_EQ(g.BottomRow(), g.ScanLine(2));
    EXPECT_EQ(g.BottomRow() + g.RowStep(), g.ScanLine(1));
    g.Fill(255);  // 0x0000FF is pure blue
    for (int line = 0; line < 3; ++line) {
        const std::uint8_t* p = g.BottomRow() + line * g.RowStep();
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(p[x * 3], 0xFF);
            EXPECT_EQ(p[x * 3 + 1], 0);
            EXPECT_EQ(p[x * 3 + 2], 0);
        }
    }
    g.Fill(0x123456);
    EXPECT_EQ(PixelTop(g, 4, 0), 0x123456);
    g.SetSize(20000, 3);  // beyond the bitmap's limit: refused
    EXPECT_EQ(g.Width(), 5);
    EXPECT_EQ(g.ImageRect, (TRect{0, 0, 5, 3}));
}

TEST(Pixels, DarkenAndShadePanelUseMulTable) {
    TMyGraphic g;
    g.SetSize(40, 30);
    g.Fill(0xC86432);  // red 200, green 100, blue 50
    BGraphic::DarkenBitmap(g, 64);
    EXPECT_EQ(PixelTop(g, 7, 7), 0x32190C);  // 50, 25, 12

    g.Fill(0xC86432);
    BGraphic::ShadePanel(g, 255);  // almost unchanged: c - 1
    EXPECT_EQ(PixelTop(g, 0, 0), 0xC76331);
    EXPECT_EQ(PixelTop(g, 20, 15), 0xC76331);

    g.Fill(0xC86432);
    BGraphic::ShadePanel(g, 0);
    // Inside: black mixed with pure blue at 255/256.
    EXPECT_EQ(PixelTop(g, 20, 15), 0x0000FE);
    // Top-left corner: ramp 255, the picture kept.
    EXPECT_EQ(PixelTop(g, 0, 0), 0xC76331);
    // Bottom line in the middle: ramp R[1] = 255 * 6 / 7 = 218.
    const int m = 218;
    const int blue = BGraphic::MulTable[m][50] + BGraphic::MulTable[255 - m][255];
    EXPECT_EQ(PixelTop(g, 20, 29),
              (BGraphic::MulTable[m][200] << 16) | (BGraphic::MulTable[m][100] << 8) | blue);
    // Fourth column, middle line: R[3].
    const int m3 = 255 * 4 / 7;
    EXPECT_EQ(PixelTop(g, 3, 15) >> 16, BGraphic::MulTable[m3][200]);
}

TEST(Pixels, DrawCopiesARegionWithTheOwnCopyMode) {
    TMyGraphic src, dst;
    src.SetSize(10, 10);
    src.Fill(0x0000F0);
    src.Canvas.FillRect(TRect{2, 3, 4, 5});  // brush white
    dst.SetSize(10, 10);
    dst.Fill(0x00000F);
    src.Draw(dst.Canvas, TRect{2, 3, 6, 7});
    EXPECT_EQ(PixelTop(dst, 0, 0), 0xFFFFFF);
    EXPECT_EQ(PixelTop(dst, 3, 3), 0x0000F0);
    EXPECT_EQ(PixelTop(dst, 4, 4), 0x00000F);
    src.Canvas.CopyMode = TCopyMode::cmSrcPaint;
    src.Draw(dst.Canvas, TRect{2, 3, 6, 7});
    EXPECT_EQ(PixelTop(dst, 3, 3), 0x0000F0);
    EXPECT_EQ(PixelTop(dst, 4, 4), 0x00000F);
    dst.Fill(0x00000F);
    src.Draw(dst.Canvas, TRect{2, 3, 6, 7});
    EXPECT_EQ(PixelTop(dst, 3, 3), 0x0000FF);  // ORed
    EXPECT_EQ(dst.Canvas.CopyMode, TCopyMode::cmSrcCopy);
}
