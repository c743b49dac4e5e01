// SPDX-License-Identifier: GPL-3.0-or-later
// The message window on its own: background capture, pages, lines, history,
// the drawing surface and keyboard choice selection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/BGraphic.h"
#include "tests/text/TextFixtures.h"
#include "text/MessageWindow.h"

using namespace textfixtures;
using testsupport::TempDir;

namespace {

constexpr TRect kRect{10, 376, 630, 464};

struct WindowFixture : ::testing::Test {
    TempDir Dir;
    std::unique_ptr<TMessageWindow> W;
    TMyGraphic Page;

    void SetUp() override {
        WriteMarkerFile(Dir / "gothic2.dat", 400);
        W = std::make_unique<TMessageWindow>(kRect, (Dir.Path() + "/").c_str());
        Page.SetSize(640, 480);
        FillBitmap(Page, 40, 80, 120);
        W->CaptureBackground(&Page);
        W->SetState(2);
    }

    // A line of n marker characters, records first, first + 1, ...
    static std::string Line(int first, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += CharOfIndex(first + i);
        return s;
    }
    void Print(const std::string& text) {
        W->PrintLine(text.c_str(), false);
        W->NextLine();
    }
    // The marker record in the cell of the text layer at local (x, y).
    int Drawn(int x, int y) const { return MarkerAt(W->TextLayer, x, y); }
};

bool SamePixels(const TBitmap& a, const TRect& ra, const TBitmap& b, int bx, int by) {
    const auto bytes = static_cast<std::size_t>(3 * ra.Width());
    for (int y = ra.Top; y < ra.Bottom; ++y)
        if (std::memcmp(a.ScanLine(y) + 3 * ra.Left, b.ScanLine(by + y - ra.Top) + 3 * bx, bytes) != 0)
            return false;
    return true;
}

}  // namespace

TEST_F(WindowFixture, StartsWithTheConstructionLayout) {
    TMessageWindow w(kRect, (Dir.Path() + "/").c_str());
    EXPECT_EQ(w.DisplayState, 0);
    EXPECT_EQ(w.Target, nullptr);
    EXPECT_EQ(w.ClientBounds, (TRect{0, 0, 620, 88}));
    EXPECT_EQ(w.ButtonColumn, (TRect{606, 4, 616, 84}));
    EXPECT_EQ(w.CloseButtonRect, (TRect{606, 4, 616, 14}));
    EXPECT_EQ(w.BackButtonRect, (TRect{606, 14, 616, 49}));
    EXPECT_EQ(w.ForwardButtonRect, (TRect{606, 49, 616, 84}));
    EXPECT_EQ(w.ChoiceRect[0], (TRect{8, 10, 314, 26}));
    EXPECT_EQ(w.ChoiceRect[3], (TRect{8, 58, 314, 74}));
    EXPECT_EQ(w.ChoiceRect[4], (TRect{314, 10, 620, 26}));
    EXPECT_EQ(w.ChoiceRect[7], (TRect{314, 58, 620, 74}));
    EXPECT_EQ(w.ButtonImages.Width(), 30);
    EXPECT_EQ(w.ButtonImages.Height(), 80);
    EXPECT_EQ(w.PressTracking, 2);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(w.ChoiceState[i], 0xFF);
        EXPECT_EQ(w.ChoicePrevState[i], 0xFF);
    }
    for (int b = 0; b < 3; ++b) EXPECT_EQ(w.ButtonDrawn[b], -1);
    EXPECT_NE(w.GlyphFile, nullptr);
}

// The panel level follows the brightness of the middle column and the line
// H/2 lines above the bottom one, nothing else.
TEST_F(WindowFixture, CaptureBackgroundTakesTheDarkerPanelOverBrightPictures) {
    BGraphic::BuildTables();
    struct Case {
        int grey;       // the whole page
        int brightRow;  // -1: none; else a white window row, plus a white middle column
        int level;
    };
    const Case cases[] = {
        {170, -1, 128},  // exactly two thirds of white is not brighter
        {171, -1, 64},
        {0, 43, 64},     // column x = 310 and the line 44 lines above the bottom
        {0, 44, 128},    // one line off: only the column and one pixel count
    };
    for (const Case& c : cases) {
        const auto grey = static_cast<std::uint8_t>(c.grey);
        FillBitmap(Page, grey, grey, grey);
        if (c.brightRow >= 0) {
            for (int y = kRect.Top; y < kRect.Bottom; ++y) std::memset(Page.ScanLine(y) + 3 * (kRect.Left + 310), 255, 3);
            std::memset(Page.ScanLine(kRect.Top + c.brightRow) + 3 * kRect.Left, 255, 3 * 620);
        }
        W->CaptureBackground(&Page);
        // A dark pixel inside the soft edge: darkened to level / 256, blue added.
        const int x = 100, y = 20;
        const std::uint8_t* p = W->Panel.ScanLine(y) + 3 * x;
        EXPECT_EQ(p[1], BGraphic::MulTable[c.level][c.grey]) << c.grey << " " << c.brightRow;
        EXPECT_EQ(p[2], BGraphic::MulTable[c.level][c.grey]);
        EXPECT_EQ(p[0], BGraphic::MulTable[c.level][c.grey] + BGraphic::MulTable[255 - c.level][255]);
        EXPECT_TRUE(SamePixels(W->SavedBackground, W->ClientBounds, Page, kRect.Left, kRect.Top));
        EXPECT_TRUE(SamePixels(W->Panel, TRect{604, 72, 620, 88}, W->CornerCopy, 0, 0));
        EXPECT_EQ(W->Target, &Page);
    }
}

TEST_F(WindowFixture, LinesStartAtTheLeftAndCentredLinesByTheirLength) {
    Print(Line(1, 3));
    EXPECT_EQ(Drawn(8, 10), 1);
    EXPECT_EQ(Drawn(28, 10), 2);
    EXPECT_EQ(Drawn(48, 10), 3);
    // "$$" and 10 characters: 22 bytes, x = 8 + 20 * ((37 - 11) / 2) = 268.
    Print("$$" + Line(11, 10));
    EXPECT_EQ(Drawn(268, 30), 11);
    EXPECT_EQ(Drawn(248, 30), -1);
    EXPECT_EQ(Drawn(448, 30), 20);
    // 3 characters: 8 bytes, (37 - 4) / 2 = 16 cells in.
    Print("$$" + Line(21, 3));
    EXPECT_EQ(Drawn(328, 50), 21);
    // Only the drawing drops the marks: the history keeps the line as printed.
    EXPECT_EQ(std::string(W->History[39]), "$$" + Line(21, 3));
}

TEST_F(WindowFixture, TheFifthLineOfAPageStartsANewPage) {
    for (int i = 0; i < 4; ++i) Print(Line(10 * i + 1, 2));
    EXPECT_EQ(W->LineCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Drawn(8, 20 * i + 10), 10 * i + 1);
    Print(Line(60, 2));
    EXPECT_EQ(W->LineCount, 1);
    EXPECT_EQ(Drawn(8, 10), 60);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(Drawn(8, 20 * i + 10), -1);
    // Separator, four lines, separator, the new line.
    EXPECT_STREQ(W->History[33], "");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(W->History[34 + i]), Line(10 * i + 1, 2));
    EXPECT_STREQ(W->History[38], "");
    EXPECT_EQ(std::string(W->History[39]), Line(60, 2));
    EXPECT_EQ(W->BacklogScroll, 0);
}

TEST_F(WindowFixture, HistoryKeepsTheLast40LinesOf79Bytes) {
    for (int i = 0; i < 30; ++i) Print(Line(i % 90, 1));
    // 30 lines in pages of 4: 8 separators; the oldest lines are gone.
    EXPECT_EQ(std::string(W->History[39]), Line(29, 1));
    int separators = 0;
    for (auto& line : W->History) separators += line[0] == 0;
    EXPECT_EQ(separators, 10);  // 8 page starts and 2 entries never used
    for (int i = 30; i < 60; ++i) Print(Line(i % 90, 1));
    EXPECT_EQ(std::string(W->History[39]), Line(59, 1));
    // 60 lines and 15 separators: the last 8 pages are left.
    EXPECT_STREQ(W->History[0], "");
    EXPECT_EQ(std::string(W->History[1]), Line(28, 1));
    const std::string longLine = Line(1, 45);  // 90 bytes
    Print(longLine);
    EXPECT_EQ(std::string(W->History[39]), longLine.substr(0, 79));
    // Redrawing the cut line (its last byte is half a character) draws its whole characters.
    W->Clear(1);
    W->PrintLine(W->History[39], true);
    EXPECT_EQ(Drawn(8 + 20 * 29, 10), 30);
}

TEST_F(WindowFixture, AHiddenWindowDrawsOnlyIntoItsTextLayer) {
    W->SetState(0);
    FillBitmap(Page, 40, 80, 120);
    Print(Line(5, 2));
    EXPECT_EQ(Drawn(8, 10), 5);
    // The page start painted the panel into the page, but no character.
    EXPECT_TRUE(SamePixels(W->Panel, W->ClientBounds, Page, kRect.Left, kRect.Top));
    W->Refresh(1);
    EXPECT_TRUE(SamePixels(W->Panel, W->ClientBounds, Page, kRect.Left, kRect.Top));
    // Shown, the same page appears.
    W->Show();
    W->Refresh(0);
    EXPECT_EQ(MarkerAt(Page, kRect.Left + 8, kRect.Top + 10), 5);
}

TEST_F(WindowFixture, ShownLinesReachThePageAndStayInsideTheWindow) {
    FillBitmap(Page, 1, 2, 3);
    for (int i = 0; i < 4; ++i) Print(Line(i + 1, 31));  // 31 cells: the last one is cut at the right edge
    EXPECT_EQ(MarkerAt(Page, kRect.Left + 8, kRect.Top + 70), 4);
    // Line 3 reaches two rows below the window; those rows are left alone,
    // and so is everything right of the window.
    for (int y = kRect.Bottom; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = Page.ScanLine(y) + 3 * x;
            ASSERT_TRUE(p[0] == 1 && p[1] == 2 && p[2] == 3) << x << " " << y;
        }
    for (int y = kRect.Top; y < kRect.Bottom; ++y)
        for (int x = kRect.Right; x < 640; ++x) ASSERT_EQ(Page.ScanLine(y)[3 * x], 1) << x << " " << y;
}

TEST_F(WindowFixture, RefreshOrsTheTextOverThePanel) {
    Print(Line(7, 3));
    FillBitmap(Page, 0, 0, 0);
    W->Refresh(0);
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 3 * 620; ++x)
            ASSERT_EQ(W->Face.ScanLine(y)[x], W->Panel.ScanLine(y)[x] | W->TextLayer.ScanLine(y)[x]);
    EXPECT_TRUE(SamePixels(W->Face, W->ClientBounds, Page, kRect.Left, kRect.Top));
    W->RestoreBackground(0);
    EXPECT_TRUE(SamePixels(W->SavedBackground, W->ClientBounds, Page, kRect.Left, kRect.Top));
}

TEST_F(WindowFixture, ClearModes) {
    Print(Line(1, 2));
    W->AddChoice(Line(2, 2).c_str(), 1, 0);
    FillBitmap(Page, 9, 9, 9);
    W->Clear(0);
    EXPECT_EQ(W->LineCount, 0);
    EXPECT_EQ(W->ChoiceCount, 0);
    EXPECT_EQ(Drawn(8, 10), -1);
    EXPECT_EQ(Page.ScanLine(400)[3 * 100], 9);  // mode 0 does not draw
    W->Clear(1);
    EXPECT_TRUE(SamePixels(W->Panel, W->ClientBounds, Page, kRect.Left, kRect.Top));
    EXPECT_STRNE(W->History[39], "");
    EXPECT_STRNE(W->ChoiceText[0], "");
    W->ChoiceState[0] = 2;
    W->Clear(2);
    for (auto& line : W->History) ASSERT_STREQ(line, "");
    EXPECT_STREQ(W->ChoiceText[0], "");
    EXPECT_EQ(W->ChoiceState[0], 0xFF);
    EXPECT_EQ(W->ChoicePrevState[0], 0xFF);
}

TEST_F(WindowFixture, WithoutATargetNothingIsCopiedOntoAPage) {
    TMessageWindow w(kRect, (Dir.Path() + "/").c_str());
    w.SetState(2);
    w.PrintLine(Line(1, 2).c_str(), false);
    w.Refresh(1);
    w.RestoreBackground(1);
    w.Clear(1);
    w.DrawButtons(1);
    EXPECT_EQ(w.Target, nullptr);
}

// ---- Keyboard choice selection ---------------------------------------------------

namespace {

struct ChoiceFixture : WindowFixture {
    // Items 0..n-1 with values 1..n; texts beginning "\\" cannot be chosen.
    void Add(int n, int unselectable = -1) {
        for (int i = 0; i < n; ++i) {
            const std::string text = (i == unselectable ? "\\\\" : "") + Line(i + 1, 2);
            W->AddChoice(text.c_str(), i + 1, 0);
        }
    }
    int Highlighted() const {
        int h = -1;
        for (int i = 0; i < 8; ++i)
            if (W->ChoiceState[i] == 2) h = h == -1 ? i : -2;
        return h;
    }
};

}  // namespace

TEST_F(ChoiceFixture, MoveChoiceWalksTheColumns) {
    Add(8);
    struct Step {
        int direction, item;
    };
    // From nothing the first item; 3 runs down the left column into the right one.
    const Step steps[] = {{3, 0}, {0, 0}, {1, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5},
                          {2, 5}, {1, 1}, {2, 5}, {0, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 7}};
    for (const Step& s : steps) {
        W->MoveChoice(s.direction);
        EXPECT_EQ(Highlighted(), s.item) << "direction " << s.direction;
        EXPECT_EQ(W->SelectedChoice, s.item + 1);
    }
}

TEST_F(ChoiceFixture, ItemsThatCannotBeChosenAreNeverHighlighted) {
    Add(4, 1);
    EXPECT_STREQ(W->ChoiceText[1], Line(2, 2).c_str());  // shown without the backslashes
    EXPECT_EQ(W->ChoiceValue[1], -1);
    W->MoveChoice(3);
    EXPECT_EQ(Highlighted(), 0);
    W->MoveChoice(3);  // item 1 cannot be chosen: the selection stays
    EXPECT_EQ(Highlighted(), 0);
    EXPECT_EQ(W->SelectedChoice, 1);
    // Right column is empty: no move.
    W->MoveChoice(2);
    EXPECT_EQ(Highlighted(), 0);

    W->Clear(0);
    std::memset(W->ChoiceState, 0xFF, 8);  // as a new menu does
    Add(3, 0);  // the first one unchoosable: keyboard starts on item 1
    W->MoveChoice(0);
    EXPECT_EQ(Highlighted(), 1);
    W->MoveChoice(0);
    EXPECT_EQ(Highlighted(), 1);
}

TEST_F(ChoiceFixture, AddChoiceKeepsToEightItemsAndStartsAfreshAfterAClear) {
    Add(8);
    W->AddChoice(Line(40, 2).c_str(), 9, 0);
    EXPECT_EQ(W->ChoiceCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(W->ChoiceValue[i], i + 1);
    W->Clear(0);
    W->AddChoice(Line(40, 2).c_str(), 9, 3);
    EXPECT_EQ(W->ChoiceCount, 1);
    EXPECT_EQ(W->ChoiceValue[0], 9);
    EXPECT_EQ(W->ChoiceFlag[0], 1);
    EXPECT_EQ(W->ChoiceValue[1], -1);
    EXPECT_STREQ(W->ChoiceText[1], "");
    EXPECT_EQ(W->SelectedChoice, -1);
    EXPECT_EQ(Drawn(8, 10), 40);
}

TEST_F(ChoiceFixture, TheHighlightedItemIsDrawnDarkOnWhite) {
    Add(2);
    W->MoveChoice(3);
    // In highlight style the glyph's empty area turns white and its one ink
    // pixel black; the other item keeps its normal look.
    const std::uint8_t* p = W->TextLayer.ScanLine(W->ChoiceRect[0].Top + 5) + 3 * 10;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(Drawn(8, W->ChoiceRect[1].Top), 2);
    EXPECT_TRUE(W->ChoicesChanged());
    EXPECT_FALSE(W->ChoicesChanged());
}

TEST_F(ChoiceFixture, HitTestAreasUseWindowCoordinates) {
    W->SetDisplayOffset(80, 60);
    const int x0 = kRect.Left + 80, y0 = kRect.Top + 60;
    struct Case {
        int area, x, y;
        bool hit;
    };
    const Case cases[] = {
        {0, 606, 4, true},  {0, 616, 4, false}, {0, 610, 84, false}, {0, 605, 40, false},
        {1, 606, 14, true}, {1, 606, 49, false}, {2, 606, 49, true},  {2, 615, 83, true},
        {3, 606, 4, true},  {3, 606, 14, false}, {4, 0, 0, true},     {5, 619, 87, true},
        {4, 620, 0, false}, {5, 0, 88, false},  {6, 10, 10, false},  {-1, 10, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W->HitTest(c.area, x0 + c.x, y0 + c.y), c.hit) << c.area << " " << c.x << " " << c.y;
}

// Records read again come from memory: those sharing a slot, records the
// file does not hold and numbers below zero must each still draw their own
// glyph, whatever was drawn before.
TEST_F(WindowFixture, EachGlyphDrawnIsItsOwnRecordWhateverWasDrawnBefore) {
    // 5, 69 and 133 share a slot; 450 lies past the file's 400 records and
    // shares one with 2.
    const int order[] = {5, 69, 5, 133, 69, 5, 450, 2, 450, -3135, 2, 5};
    for (int index : order) {
        FillBitmap(W->CellBackground, 0, 0, 0);
        W->GlyphCell.Fill(0);
        W->DrawGlyph(index, 0);
        const int expected = index >= 0 && index < 400 ? index : -1;
        EXPECT_EQ(MarkerAt(W->GlyphCell, 0, 0), expected) << index;
        EXPECT_EQ(MarkerAt(W->CellBackground, 0, 0), expected) << index;
    }
}
