// SPDX-License-Identifier: GPL-3.0-or-later
// The page model and the plain screen operations: presenting, page copies,
// block copies, clears, pictures into pages, click maps, captions and the
// speed test.
#include <gtest/gtest.h>

#include <functional>

#include "interp/Scenario.h"
#include "platform/Encoding.h"
#include "tests/screen/ScreenFixture.h"

using namespace screentest;

namespace {

// Counts the hits by searching again one byte after each one, so overlapping hits count too: "aaa"
// holds "aa" twice. The comparison is by bytes, and a text without a hit gives 0.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A digest of every picture and the window, to see that nothing changed.
std::string Snapshot(const ::Screen& screen, TForm& f) {
    // Joins the raw bytes of the pictures in Images order and then those of the window, so two
    // equal strings mean that no pixel differs. Layers, page rectangles and page pointers are not
    // part of it; a test that cares about those checks them separately.
    std::string s;
    for (auto& image : screen.Images) s.append(reinterpret_cast<const char*>(image->Bits()), image->BitsSize());
    s.append(reinterpret_cast<const char*>(f.WindowBitmap().Bits()), f.WindowBitmap().BitsSize());
    return s;
}

}  // namespace

// Holds no state of its own. It gives the tests about pages and their pictures a suite name of
// their own.
class PageModel : public ScreenFixture {};

TEST_F(PageModel, PagesStartOnTheirPicturesWithOnlyTheScreenOnTheWindow) {
    // Which picture each page shows. Pages 0 and 1 share picture 0, and pages 2, 3 and 6 share
    // picture 3, so drawing on one page of a group changes what the others show. Pages 4, 5 and 7
    // have pictures 1, 2 and 4 to themselves.
    const int expected[8] = {0, 0, 3, 3, 1, 2, 3, 4};
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(Scr().Pages[p], Scr().Images[expected[p]].get()) << p;
        EXPECT_EQ(Scr().PageOnWindow[p], p == 0 ? 1 : 0) << p;
        EXPECT_EQ(Scr().PageRects[p], (TRect{0, 0, 640, 480})) << p;
    }
}

TEST_F(PageModel, EveryCopyToTheWindowLandsAtTheDisplayOffsetButCopiesBetweenPicturesDoNot) {
    F().SetClientSize(800, 600);
    Scr().OffsetX = 80;
    Scr().OffsetY = 60;
    FillPattern(Scr().ScreenImage(), 1);
    Scr().Present(Scr().ScreenImage(), TRect{10, 20, 30, 40});
    EXPECT_TRUE(SamePixelsAt(F().WindowBitmap(), TRect{90, 80, 110, 100}, Scr().ScreenImage(), TRect{10, 20, 30, 40}));
    EXPECT_EQ(Pixel(F().WindowBitmap(), 89, 80), 0u);
    EXPECT_EQ(Scr().ToWindowRect(TRect{0, 0, 640, 480}), (TRect{80, 60, 720, 540}));

    FillPattern(Page(4), 2);
    // The first argument is the destination. Neither page 5 nor page 4 is on the window, so the
    // offsets that are still set must not move this copy.
    Scr().CopyPage(5, 4);
    EXPECT_TRUE(SamePixels(Page(5), Page(4)));
}

TEST_F(PageModel, RepaintServesTheWindowFromTheScreenPicture) {
    FillPattern(Scr().ScreenImage(), 3);
    Scr().RepaintWindow();
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), Scr().ScreenImage()));
}

TEST_F(PageModel, CopyPageCopiesTheActiveRectanglesStretchingAndTakesTheLayers) {
    FillPattern(Page(4), 4);
    RecordLayers(Page(4), {"base.gsa", "over.gsa"});
    // Half the width and half the height of the source go to the full rectangle of page 0, a
    // stretch by two both ways. Destination pixel (1, 1) therefore comes from (0, 0), and (639,
    // 479) from (319, 239).
    Scr().PageRects[4] = TRect{0, 0, 320, 240};
    Scr().CopyPage(0, 4);
    // Each source pixel became a 2 x 2 block.
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 0, 0), Pixel(Page(4), 0, 0));
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 1, 1), Pixel(Page(4), 0, 0));
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 639, 479), Pixel(Page(4), 319, 239));
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), Scr().ScreenImage()));
    EXPECT_TRUE(BGraphic::SameLayers(Scr().ScreenImage(), Page(4)));
    // A page copy also points the message window at the screen picture; it is more than a movement
    // of pixels.
    EXPECT_EQ(Text->MessageWindow->Target, &Scr().ScreenImage());
}

TEST_F(PageModel, CopyPageBetweenPagesSharingAPictureCopiesItOntoItself) {
    FillPattern(Page(2), 5);
    const std::string before = Snapshot(Scr(), F());
    // Pages 2 and 3 are both picture 3, so source and destination are the same memory with the
    // same rectangle. The copy must leave each byte as it was.
    Scr().CopyPage(2, 3);
    EXPECT_EQ(Snapshot(Scr(), F()), before);
}

class CopyBlockTest : public ScreenFixture {};

TEST_F(CopyBlockTest, DestinationYCountsFromTheBottomEdge) {
    FillPattern(Page(4), 6);
    // Through the window's hand-over, whose fields must reach the right operands.
    BlockCopy block;
    block.Dst = 0;
    block.DstX = 100;
    block.DstY = 0;
    block.Src = 4;
    block.SrcX = 10;
    block.SrcY = 20;
    block.Width = 50;
    block.Height = 100;
    testing::internal::CaptureStderr();
    Scr().CopyBlock(block);
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "ＣＯＰＹ２範囲エラー"), 0);
    EXPECT_TRUE(SamePixelsAt(Scr().ScreenImage(), TRect{100, 380, 150, 480}, Page(4), TRect{10, 20, 60, 120}));
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 100, 379), 0u);
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 99, 400), 0u);
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), Scr().ScreenImage()));

    block.DstY = 200;
    block.Dst = 5;  // not on the window
    Scr().CopyBlock(block);
    EXPECT_TRUE(SamePixelsAt(Page(5), TRect{100, 180, 150, 280}, Page(4), TRect{10, 20, 60, 120}));
}

TEST_F(CopyBlockTest, EachFaultyRectangleIsReportedOnceAndTheInsidePartIsStillCopied) {
    // Positions and size of one block copy, in the order CopyBlock takes them, and the number of
    // error messages it must print.
    struct Case {
        int dx, dy, sx, sy, w, h, messages;
    };
    const Case cases[] = {
        {600, 0, 0, 0, 100, 10, 1},   // destination leaves on the right
        {0, 0, 0, 470, 10, 20, 1},    // source leaves at the bottom
        {600, 0, -5, 0, 100, 10, 2},  // both
        {0, 475, 0, 0, 10, 10, 1},    // destination leaves at the top
        {0, 0, 0, 0, -1, 10, 2},      // turned inside out
        {0, 0, 0, 0, 640, 480, 0},    // the whole screen is fine
    };
    for (const Case& c : cases) {
        FillPattern(Page(4), 7);
        Scr().ScreenImage().Fill(0);
        testing::internal::CaptureStderr();
        Scr().CopyBlock(0, c.dx, c.dy, 4, c.sx, c.sy, c.w, c.h);
        EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "ＣＯＰＹ２範囲エラー"), c.messages) << c.dx << "," << c.sy;
    }
    // The last faulty-destination case: its part inside the screen arrived.
    FillPattern(Page(4), 8);
    // Blackened again so that the pixels compared below can come from this copy alone.
    Scr().ScreenImage().Fill(0);
    testing::internal::CaptureStderr();
    Scr().CopyBlock(0, 600, 0, 4, 0, 0, 100, 10);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(SamePixelsAt(Scr().ScreenImage(), TRect{600, 470, 640, 480}, Page(4), TRect{0, 0, 40, 10}));
}

TEST_F(CopyBlockTest, KeepsTheDestinationLayers) {
    RecordLayers(Scr().ScreenImage(), {"kept.gsa"});
    RecordLayers(Page(4), {"other.gsa"});
    // A block replaces part of a picture, so the destination's layer list stays, whereas CopyPage
    // takes over the list of its source.
    Scr().CopyBlock(0, 0, 0, 4, 0, 0, 10, 10);
    EXPECT_STREQ(Scr().ScreenImage().LayerName[0], "kept.gsa");
}

class ClearPageTest : public ScreenFixture {};

TEST_F(ClearPageTest, PageThreeClearsOnlyTheMessageWindow) {
    // Page 3 shares the mask picture with pages 2 and 6. The pattern would show it if clearing
    // page 3 reached that picture, as clearing page 6 does in the next test.
    FillPattern(Scr().MaskImage(), 9);
    const std::string before = Snapshot(Scr(), F());
    Scr().ClearPage(3, 0xFF0000);
    EXPECT_EQ(Snapshot(Scr(), F()), before);
}

TEST_F(ClearPageTest, OtherPagesDropTheirLayersAndTakeTheColour) {
    RecordLayers(Scr().MaskImage(), {"a.gsa", "b.gsa"});
    Scr().ClearPage(6, 0x123456);
    EXPECT_EQ(Pixel(Scr().MaskImage(), 0, 0), 0x123456u);
    EXPECT_EQ(Pixel(Scr().MaskImage(), 639, 479), 0x123456u);
    EXPECT_TRUE(Scr().MaskImage().GetEmpty());
    EXPECT_EQ(Pixel(F().WindowBitmap(), 0, 0), 0u) << "page 6 is not on the window";

    // Colours are passed as 0xRRGGBB, so 0x0000FF is blue. Page 0 is on the window, and the clear
    // must appear there without a separate repaint.
    Scr().ClearPage(0, 0x0000FF);
    EXPECT_EQ(Pixel(F().WindowBitmap(), 320, 240), 0x0000FFu);
    EXPECT_EQ(Scr().ScreenImage().Bits()[0], 0xFF) << "blue is the first byte in memory";
}

class LoadPageTest : public ScreenFixture {
protected:
    // The base must run first, because WritePicture needs the game folder it sets up. Each pixel
    // holds x * 256 + y, so (5, 7) is 1287; the largest value, 164063, still fits into 24 bits.
    void SetUp() override {
        ScreenFixture::SetUp();
        WritePicture("pic.bmp", Bmp24(640, 480, [](int x, int y) { return static_cast<std::uint32_t>(x * 256 + y); }));
    }
};

TEST_F(LoadPageTest, APictureForPageOneIsOnlyRecordedUntilPageOneIsASource) {
    FillPattern(Scr().ScreenImage(), 10);
    Scr().RepaintWindow();
    const std::string before = Snapshot(Scr(), F());
    // Page 1 shares picture 0 with the screen. Loading into it therefore draws nothing yet: it
    // enters the name as layer 0 and marks the picture for rebuilding.
    Scr().LoadPage(1, "pic.bmp");
    EXPECT_EQ(Snapshot(Scr(), F()), before);
    EXPECT_STREQ(Scr().ScreenImage().LayerName[0], "pic.bmp");
    EXPECT_EQ(Scr().ScreenImage().LayerUsed[0], 1);
    EXPECT_TRUE(Scr().ScreenImage().NeedsRebuild);

    // Using page 1 as a source forces the rebuild, which draws into the shared screen picture
    // before the copy to page 4. The window is not refreshed by this, so it differs from the
    // screen picture until something presents it.
    Scr().CopyPage(4, 1);
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 5, 7), 5u * 256 + 7);
    EXPECT_EQ(Pixel(Page(4), 5, 7), 5u * 256 + 7);
    EXPECT_NE(Pixel(F().WindowBitmap(), 5, 7), 5u * 256 + 7) << "page 4 is not on the window";
}

TEST_F(LoadPageTest, APictureForTheScreenIsDrawnAndShownAtOnce) {
    Scr().LoadPage(0, "pic.bmp");
    EXPECT_EQ(Pixel(F().WindowBitmap(), 100, 200), 100u * 256 + 200);
    EXPECT_TRUE(SamePixels(F().WindowBitmap(), Scr().ScreenImage()));
}

TEST_F(LoadPageTest, LayersAreSetRemovedAndGivenTheirOpacity) {
    TMyGraphic& p = Page(4);
    // Layers 2 and 3 are accepted, while 8 lies past the script's range and must leave its entry
    // unused.
    for (int layer : {2, 3, 8}) Scr().SetPageLayer(4, layer, "over.gsa", -5, 7);
    EXPECT_EQ(p.LayerUsed[2], 1);
    EXPECT_EQ(p.LayerX[2], -5);
    EXPECT_EQ(p.LayerY[3], 7);
    EXPECT_EQ(p.LayerUsed[8], 0) << "script layers end at 7";

    Scr().SetPageLayerOpacity(4, 2, 128);
    EXPECT_EQ(p.LayerOpacity[2], 128);

    // An empty name removes the layer whatever position comes with it, and its neighbour 3 stays.
    // With layer number -1 the same call also takes layer 3 away.
    Scr().SetPageLayer(4, 2, "", 128, 7);
    EXPECT_EQ(p.LayerUsed[2], 0);
    EXPECT_EQ(p.LayerUsed[3], 1);
    Scr().SetPageLayer(4, -1, "", 128, 7);
    EXPECT_EQ(p.LayerUsed[3], 0);
}

class ClickMapTest : public ScreenFixture {};

TEST_F(ClickMapTest, ARegionClickReadsTheMapUnderItAtTheDisplayOffset) {
    // A 4-bit picture packs two pixels into a byte, so the right half alternates 7 and 8 to catch
    // a mix-up of the two halves. Column 400 is even and gives 7, column 401 is odd and gives 8.
    WritePicture("map.bmp", Bmp4(640, 480, [](int x, int y) { return x < 320 ? (y < 240 ? 1 : 0) : 7 + (x & 1); }));
    Scr().LoadClickMap("map.bmp");
    EXPECT_EQ(Scr().ClickMapRegion(10, 10), 1);
    EXPECT_EQ(Scr().ClickMapRegion(10, 300), 0);
    EXPECT_EQ(Scr().ClickMapRegion(400, 0), 7);
    EXPECT_EQ(Scr().ClickMapRegion(401, 0), 8);
    // Column 640 is the first one past the map; such a point gives region 0, the same answer as an
    // unmarked place.
    EXPECT_EQ(Scr().ClickMapRegion(640, 0), 0);

}

TEST_F(ClickMapTest, AMapThatCannotBeReadIsReportedAndLeavesNoRegions) {
    WritePicture("old.bmp", Bmp4(64, 64, [](int, int) { return 5; }));
    Scr().LoadClickMap("old.bmp");
    // Proves that a usable map was in place first, so that the 0 after the failed load means its
    // regions were dropped.
    ASSERT_EQ(Scr().ClickMapRegion(1, 1), 5);

    // One name has no file, the other is a readable picture of the wrong depth: a click map needs
    // 4-bit indices, and 24-bit pixels have none. Both must print a message.
    WritePicture("deep.bmp", Bmp24(8, 8, [](int, int) { return 0xFFFFFFu; }));
    for (const char* name : {"none.bmp", "deep.bmp"}) {
        testing::internal::CaptureStderr();
        Scr().LoadClickMap(name);
        EXPECT_FALSE(testing::internal::GetCapturedStderr().empty()) << name;
        EXPECT_EQ(Scr().ClickMapRegion(1, 1), 0) << name;
    }
}

// The caption is Shift-JIS, with one two-byte character between two single-byte ones. The literal
// is split before the B because B is a hex digit and would otherwise be read as part of the \xa0
// escape.
class CaptionTest : public ScreenFixture {
protected:
    // "A", "あ" (two bytes), "B".
    const char* kText = "A\x82\xa0" "B";
};

TEST_F(CaptionTest, CellsAdvanceByEightAndSeventeenWithADelayAfterEachCharacter) {
    Text->Pace.CharDelay = 18;
    WindowLog log(F());
    const std::uint32_t start = Clock::GetTickCount();
    // The cells start at 40, then 40 + 8 = 48, then 48 + 17 = 65. Each presented rectangle is 17
    // wide even for a half-width letter, so the first two overlap. The delay also follows the last
    // character, which makes 3 * 18 ms.
    Scr().TypeCaption(0, 40, 100, kText);
    EXPECT_EQ(Clock::GetTickCount() - start, 3u * 18);
    ASSERT_EQ(log.Changes.size(), 3u);
    EXPECT_EQ(log.Changes[0], (TRect{40, 100, 57, 117}));
    EXPECT_EQ(log.Changes[1], (TRect{48, 100, 65, 117}));
    EXPECT_EQ(log.Changes[2], (TRect{65, 100, 82, 117}));
    EXPECT_EQ(Scr().ScreenImage().LayerUsed[0], 0) << "captions are no layer";
}

TEST_F(CaptionTest, FastTextShortensTheDelayAndSkipModeDrawsAtOnce) {
    struct Case {
        int delay;
        bool fast, skip;
        std::uint32_t total;
        std::size_t presents;
    };
    // The fast-text totals fit a delay shortened by 36 ms and held at 0: 54 becomes 18, while 18
    // and 36 become 0. Skip mode drops the delay of 90 altogether and replaces the three presents
    // by one.
    const Case cases[] = {
        {54, true, false, 3 * 18, 3},
        {18, true, false, 0, 3},
        {36, true, false, 0, 3},
        {90, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        // All three pace fields are set in each round, so no case inherits a setting from the one
        // before.
        Text->Pace.CharDelay = c.delay;
        Text->Pace.FastText = c.fast;
        Text->Pace.SkipMode = c.skip;
        WindowLog log(F());
        const std::uint32_t start = Clock::GetTickCount();
        Scr().TypeCaption(0, 40, 100, kText);
        EXPECT_EQ(Clock::GetTickCount() - start, c.total) << c.delay;
        ASSERT_EQ(log.Changes.size(), c.presents);
        if (c.skip) {
            EXPECT_EQ(log.Changes[0], (TRect{40, 100, 40 + 34, 117}));
        }
    }
}

TEST_F(CaptionTest, TextIsDrawnWhiteOnAnOpaqueBlackCell) {
    // Blue is neither text nor background colour, so any pixel the caption leaves untouched can be
    // told apart.
    Scr().ScreenImage().Fill(0x0000FF);
    Text->Pace.SkipMode = 1;
    Scr().TypeCaption(0, 100, 50, "\x82\xa0");  // あ
    int white = 0, black = 0;
    for (int y = 50; y < 66; ++y)
        for (int x = 100; x < 116; ++x) {
            const std::uint32_t p = Pixel(Scr().ScreenImage(), x, y);
            white += p == 0xFFFFFF;
            black += p == 0;
        }
    EXPECT_GT(white, 30) << "the glyph";
    EXPECT_GT(black, 100) << "the background";
    // The cell has 16 * 16 = 256 pixels. A smaller sum would mean smoothed glyph edges or blue
    // showing through the background.
    EXPECT_EQ(white + black, 256) << "nothing but the two colours";
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 116, 50), 0x0000FFu) << "a full-width cell is 16 wide";
    EXPECT_EQ(Pixel(Scr().ScreenImage(), 100, 66), 0x0000FFu) << "and 16 high";
    EXPECT_EQ(Pixel(F().WindowBitmap(), 105, 55), Pixel(Scr().ScreenImage(), 105, 55));
}

TEST_F(PageModel, SpeedTestShowsSixteenGreysAndMeasuresThem) {
    RecordLayers(*Scr().Images[1], {"x.gsa"});
    Scr().SystemScreenActive = 1;
    WindowLog log(F());
    std::vector<std::uint32_t> greys;
    // Reads the window right after each change, since the next grey overwrites it.
    log.Probe = [&] { greys.push_back(Pixel(F().WindowBitmap(), 0, 0)); };
    Scr().SpeedTest();
    const std::vector<std::uint32_t> expected = {0,        0x10101,  0x20202,  0x30303, 0x40404, 0x50505,
                                                 0x60606,  0x70707,  0x70707,  0x60606, 0x50505, 0x40404,
                                                 0x30303,  0x20202,  0x10101,  0};
    EXPECT_EQ(greys, expected);
    // Under the virtual clock the measured time may well be 0, so the test asks just for a value
    // that is not negative.
    EXPECT_GE(Scr().SpeedTestTime, 0);
    EXPECT_EQ(Scr().SystemScreenActive, 0);
    EXPECT_EQ(Scr().Images[1]->LayerUsed[0], 0);
}

TEST_F(PageModel, OutOfRangePagesAreIgnored) {
    FillPattern(Scr().ScreenImage(), 11);
    FillPattern(Page(4), 12);
    const std::string before = Snapshot(Scr(), F());
    const ::Screen& screen = Scr();
    // The pointers are kept for comparison because a page number that slipped through as an index
    // could overwrite them, which a pixel snapshot would not show.
    TMyGraphic* const pages[8] = {screen.Pages[0], screen.Pages[1], screen.Pages[2], screen.Pages[3],
                                  screen.Pages[4], screen.Pages[5], screen.Pages[6], screen.Pages[7]};
    // Through the picture role, as the interpreter reaches them.
    PictureRole& host = Scr();
    using PageOp = std::function<void(int)>;
    using CopyOp = std::function<void(int, int)>;
    const PageOp pageOps[] = {
        [&](int p) { host.ClearPage(p, 0xFFFFFF); },
        [&](int p) { host.LoadPage(p, "none.bmp"); },
        [&](int p) { host.SetPageLayer(p, 0, "none.bmp", 0, 0); },
        [&](int p) { host.SetPageLayerOpacity(p, 0, 0); },
    };
    const CopyOp copyOps[] = {
        [&](int d, int s) { host.CopyPage(d, s); },
        [&](int d, int s) {
            BlockCopy b;
            b.Dst = d;
            b.Src = s;
            // A real size, so that the block is not skipped merely for being empty and the page
            // check is what has to stop it.
            b.Width = b.Height = 10;
            host.CopyBlock(b);
        },
        [&](int d, int s) { host.LineWipe(d, s, 0); },
        [&](int d, int s) { host.PatternDissolve(d, s, 0); },
        [&](int d, int s) { host.ColourFade(d, s, 0); },
        [&](int d, int s) { host.CrossFade(d, s, 0); },
        [&](int d, int s) { host.MaskWipe(d, s, 0); },
        [&](int d, int s) {
            ScrollRequest r;
            r.Dst = d;
            r.Src = s;
            r.Step = 1;
            host.ScrollPicture(r);
        },
        [&](int d, int s) {
            PageView v;
            v.Page = d;
            v.Source = s;
            v.Width = v.Height = 10;
            host.SetPageView(v);
        },
    };
    // The first number past the end, the last one before the start, a far one and the smallest
    // int. That one is written as a subtraction because 2147483648 does not fit an int, and the
    // list needs elements of one type.
    for (int bad : {8, -1, 1000000, -2147483647 - 1}) {
        for (const PageOp& op : pageOps) op(bad);
        for (const CopyOp& op : copyOps) {
            // Each operation gets the bad number once as destination and once as source, with a
            // valid page on the other side, so both arguments must be checked.
            op(bad, 4);
            op(0, bad);
        }
    }
    EXPECT_EQ(Snapshot(Scr(), F()), before);
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(screen.Pages[p], pages[p]) << p;
        EXPECT_EQ(screen.PageRects[p], (TRect{0, 0, 640, 480})) << p;
    }
}
