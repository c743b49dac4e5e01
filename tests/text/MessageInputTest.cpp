// SPDX-License-Identifier: GPL-3.0-or-later
// The message window with its main window: typing pauses, the mouse on
// choices and buttons, the history scroll loops, the wait mark and the end
// of the program at a half-width character.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "interp/Scenario.h"
#include "platform/Internal.h"
#include "resources/Bitmaps.h"
#include "tests/text/StageFixture.h"

using namespace textfixtures;

namespace {

using TextInput = StageFixture;

bool SameArea(const TBitmap& a, const TRect& ra, const TBitmap& b, int bx, int by) {
    const auto bytes = static_cast<std::size_t>(3 * ra.Width());
    for (int y = ra.Top; y < ra.Bottom; ++y)
        if (std::memcmp(a.ScanLine(y) + 3 * ra.Left, b.ScanLine(by + y - ra.Top) + 3 * bx, bytes) != 0)
            return false;
    return true;
}

}  // namespace

TEST_F(TextInput, TypingPausesByTheMainWindowsSpeedSettings) {
    struct Case {
        int charDelay;
        bool fast, skip, shown;
        std::uint32_t perCharacter;
    };
    const Case cases[] = {
        {18, false, false, true, 18}, {0, false, false, true, 0},    {54, true, false, true, 18},
        {36, true, false, true, 0},   {35, true, false, true, 0},    {18, false, true, true, 0},
        {18, false, false, false, 0},
    };
    for (const Case& c : cases) {
        Stage->Pace.CharDelay = c.charDelay;
        Stage->Pace.FastText = c.fast;
        Stage->Pace.SkipMode = c.skip;
        W->SetState(c.shown ? 2 : 0);
        const std::uint32_t start = Clock::GetTickCount();
        W->PrintLine(Line(1, 3).c_str(), false);
        W->NextLine();
        EXPECT_EQ(Clock::GetTickCount() - start, 3 * c.perCharacter) << c.charDelay << c.fast << c.skip << c.shown;
    }
}

TEST_F(TextInput, TypedCharactersAppearOnTheWindowAtTheDisplayOffset) {
    W->SetDisplayOffset(80, 60);
    Stage->Pace.CharDelay = 0;
    W->PrintLine(Line(3, 2).c_str(), false);
    EXPECT_EQ(MarkerAt(Form->WindowBitmap(), 80 + 10 + 8, 60 + 376 + 10), 3);
    EXPECT_EQ(MarkerAt(Picture, 10 + 8, 376 + 10), 3);
}

TEST_F(TextInput, ATypedGlyphRepaintsOnlyItsCellAtTheWindowsScale) {
    Stage->Pace.CharDelay = 0;
    Form->Show();
    for (int scale : {1, 2, 3}) {
        Form->SetScale(scale);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        TForm::RepaintLog log;
        Form->SetRepaintLog(&log);
        W->LineCount = 1;  // line 1's first cell, local (8, 30): no page clear
        W->PrintLine(Line(5, 1).c_str(), false);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        Form->SetRepaintLog(nullptr);
        const TRect cell{scale * X(8), scale * Y(30), scale * X(28), scale * Y(50)};
        ASSERT_FALSE(log.Requested.empty()) << scale;
        for (const TRect& r : log.Requested) EXPECT_EQ(r, cell) << scale;
        ASSERT_EQ(log.Painted.size(), 1u) << scale;
        EXPECT_EQ(log.Painted[0], cell) << scale;
        EXPECT_EQ(MarkerAt(Form->WindowBitmap(), X(8), Y(30)), 5);

        // The window shows the canvas, each pixel repeated scale times.
        TBitmap shown;
        Form->GrabWindow(shown);
        const TBitmap& canvas = Form->WindowBitmap();
        ASSERT_EQ(shown.Width(), canvas.Width() * scale);
        ASSERT_EQ(shown.Height(), canvas.Height() * scale);
        int wrong = 0;
        for (int y = 0; y < shown.Height(); ++y)
            for (int x = 0; x < shown.Width(); ++x)
                wrong += std::memcmp(shown.ScanLine(y) + 3 * x, canvas.ScanLine(y / scale) + 3 * (x / scale), 3) != 0;
        EXPECT_EQ(wrong, 0) << scale;
    }
}

// A window of the canvas's size repaints exactly each typed cell, with
// either filter: the areas of neighbouring glyphs never overlap (an overlap
// makes the window wait for the display server before each glyph). A scaled
// smooth window takes one canvas pixel more around the cell.
TEST_F(TextInput, GlyphsTypedSideBySideRepaintAreasThatDoNotOverlap) {
    Stage->Pace.CharDelay = 0;
    Form->Show();
    struct Case {
        int scale;
        TScaleFilter filter;
        int margin;  // canvas pixels around the cell
    };
    const Case cases[] = {{1, TScaleFilter::sfSmooth, 0}, {1, TScaleFilter::sfNearest, 0},
                          {2, TScaleFilter::sfNearest, 0}, {2, TScaleFilter::sfSmooth, 1}};
    for (const Case& c : cases) {
        Form->SetScale(c.scale);
        Form->SetScaleFilter(c.filter);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        TForm::RepaintLog log;
        Form->SetRepaintLog(&log);
        W->LineCount = 1;  // line 1 from local (8, 30): no page clear
        W->PrintLine(Line(5, 3).c_str(), false);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        Form->SetRepaintLog(nullptr);
        const int s = c.scale, m = c.margin;
        ASSERT_EQ(log.Requested.size(), 3u) << s;
        for (int i = 0; i < 3; ++i) {
            const TRect cell{s * (X(8 + 20 * i) - m), s * (Y(30) - m), s * (X(28 + 20 * i) + m), s * (Y(50) + m)};
            EXPECT_EQ(log.Requested[static_cast<std::size_t>(i)], cell) << s << " " << i;
        }
    }
}

// Full screen (the offscreen desktop is 800 wide: 1.25 window pixels a
// canvas pixel) repaints only the changed areas, scaled into the window's
// pixels: after a typed glyph the window must hold a scaling of the whole
// canvas.
TEST_F(TextInput, AtFullScreenARepaintedCellMatchesTheWholePictureScaledAgain) {
    Stage->Pace.CharDelay = 0;
    Form->Show();
    Form->SetWindowState(TWindowState::wsMaximized);
    // Lines of the window's pixels that differ from a grab, which scales
    // the whole canvas anew.
    auto LinesUnlikeAWholeRescale = [this](const TBitmap& partly) {
        TBitmap wholly;
        Form->GrabWindow(wholly);
        if (wholly.Width() != partly.Width() || wholly.Height() != partly.Height()) return -1;
        int differ = 0;
        const auto bytes = static_cast<std::size_t>(3 * partly.Width());
        for (int y = 0; y < partly.Height(); ++y)
            differ += std::memcmp(partly.ScanLine(y), wholly.ScanLine(y), bytes) != 0;
        return differ;
    };
    auto colours = [](const TBitmap& b, int left, int top, int right, int bottom) {
        std::set<std::uint32_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::uint8_t* p = b.ScanLine(y) + 3 * x;
                out.insert(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
            }
        return out;
    };
    for (bool smooth : {false, true}) {
        Form->SetSmoothScaling(smooth);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        TBitmap partly;
        Form->GrabWindow(partly);
        ASSERT_EQ(partly.Width(), 800);
        const int top = (partly.Height() - 600) / 2;  // the picture is centred
        ASSERT_GE(top, 0);
        TForm::RepaintLog log;
        Form->SetRepaintLog(&log);
        W->LineCount = 1;
        W->PrintLine(Line(5 + smooth, 1).c_str(), false);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        Form->SetRepaintLog(nullptr);
        // The cell (18, 406)-(38, 426) and one canvas pixel around it, in window pixels.
        ASSERT_FALSE(log.Painted.empty());
        for (const TRect& r : log.Painted) {
            EXPECT_GE(r.Left, 17 * 5 / 4);
            EXPECT_GE(r.Top, top + 405 * 5 / 4);
            EXPECT_LE(r.Right, (39 * 5 + 3) / 4);
            EXPECT_LE(r.Bottom, top + (427 * 5 + 3) / 4);
        }
        ASSERT_TRUE(platform_internal::StoredWindow(*Form, partly));
        EXPECT_EQ(LinesUnlikeAWholeRescale(partly), 0) << smooth;
        // Filtered, the glyph's edges take colours of neither side; unfiltered
        // the cell shows the canvas's colours only.
        const auto shown = colours(partly, 18 * 5 / 4, top + 406 * 5 / 4, 38 * 5 / 4, top + 426 * 5 / 4);
        const auto source = colours(Form->WindowBitmap(), 18, 406, 38, 426);
        if (smooth) EXPECT_GT(shown.size(), source.size());
        else EXPECT_EQ(shown, source);
    }
    // At 2.5 window pixels a canvas pixel the filter reaches past the
    // changed pixels' own window pixels: a block whose edges change.
    Form->SetWindowState(TWindowState::wsNormal);
    Form->SetClientSize(320, 240);
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    Form->SetWindowState(TWindowState::wsMaximized);
    for (bool smooth : {false, true}) {
        Form->SetSmoothScaling(smooth);
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        Form->Canvas().Brush.Color = smooth ? clWhite : 0x0000FF;
        Form->Canvas().FillRect(TRect{101, 103, 117, 118});
        for (int i = 0; i < 5; ++i) Application->ProcessMessages();
        TBitmap partly;
        ASSERT_TRUE(platform_internal::StoredWindow(*Form, partly));
        ASSERT_EQ(partly.Width(), 800);
        EXPECT_EQ(LinesUnlikeAWholeRescale(partly), 0) << smooth;
    }
    Form->SetWindowState(TWindowState::wsNormal);
}

TEST_F(TextInput, TrackMouseHighlightsOnlyWhileAChoiceIsPending) {
    W->AddChoice(Line(1, 2).c_str(), 4, 0);
    const std::string unchoosable = "\\\\" + Line(2, 2);
    W->AddChoice(unchoosable.c_str(), 5, 0);
    W->AddChoice(Line(3, 2).c_str(), 6, 0);
    // No choice pending (the interpreter does not wait for one): nothing changes.
    ChosenItem = 0;
    W->TrackMouse(0, X(20), Y(W->ChoiceRect[2].Top + 2));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(W->ChoiceState[i], 0xFF);
    EXPECT_EQ(W->SelectedChoice, -1);

    ChosenItem = -1;
    W->TrackMouse(0, X(20), Y(W->ChoiceRect[2].Top + 2));
    EXPECT_EQ(W->ChoiceState[2], 2);
    EXPECT_EQ(W->ChoiceState[0], 1);
    EXPECT_EQ(W->SelectedChoice, 6);
    EXPECT_EQ(W->PressTracking, 2);
    // The backslash item is never highlighted; an empty slot neither.
    W->TrackMouse(0, X(20), Y(W->ChoiceRect[1].Top + 2));
    EXPECT_EQ(W->ChoiceState[1], 1);
    EXPECT_EQ(W->SelectedChoice, -1);
    W->TrackMouse(0, X(W->ChoiceRect[5].Left + 2), Y(W->ChoiceRect[5].Top + 2));
    EXPECT_EQ(W->SelectedChoice, -1);
    // The highlight is drawn onto the screen picture.
    W->TrackMouse(0, X(20), Y(W->ChoiceRect[0].Top + 2));
    EXPECT_TRUE(IsWhite(Picture, 10 + 9, 376 + W->ChoiceRect[0].Top + 5));
}

TEST_F(TextInput, HistoryBackStopsAtTheOldestLineAndForwardReturnsToThePage) {
    for (int i = 0; i < 48; ++i) {
        W->PrintLine(Line(i % 90, 1).c_str(), false);
        W->NextLine();
    }
    ASSERT_EQ(W->LineCount, 4);
    Stage->Pace.CharDelay = 18;
    // Held for many more steps than the history has lines.
    HoldLeftButton(80, [&] { W->ButtonsDown(ssLeft, X(610), Y(30)); });
    EXPECT_EQ(W->BacklogScroll, 36);
    EXPECT_EQ(W->LineCount, 4);
    EXPECT_EQ(Stage->Pace.CharDelay, 18);
    EXPECT_EQ(W->ButtonState[1], 0);
    // The oldest view: history lines 0 to 3 (a page separator and lines 16
    // to 18 of the 48 printed) on lines 0 to 3.
    const int oldest[4] = {-1, 16, 17, 18};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(MarkerAt(W->TextLayer, 8, 20 * k + 10), oldest[k]) << k;
    // Three steps forward.
    HoldLeftButton(3, [&] { W->ButtonsDown(ssLeft, X(610), Y(60)); });
    EXPECT_GE(W->BacklogScroll, 30);
    EXPECT_LT(W->BacklogScroll, 36);
    HoldLeftButton(80, [&] { W->ButtonsDown(ssLeft, X(610), Y(60)); });
    EXPECT_EQ(W->BacklogScroll, 0);
    EXPECT_EQ(W->LineCount, 4);
    // Back at the current page: the last four lines.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(MarkerAt(W->TextLayer, 8, 20 * k + 10), 44 + k);
}

TEST_F(TextInput, WithHistoryScrollingOffTheBackButtonOnlyLooksPressed) {
    for (int i = 0; i < 10; ++i) {
        W->PrintLine(Line(i, 1).c_str(), false);
        W->NextLine();
    }
    W->SetState(3);
    HoldLeftButton(10, [&] { W->ButtonsDown(ssLeft, X(610), Y(30)); });
    EXPECT_EQ(W->BacklogScroll, 0);
    EXPECT_EQ(W->ButtonState[1], 1);
    EXPECT_EQ(W->ButtonDrawn[1], 1);
    EXPECT_EQ(W->PressTracking, 0);
    W->ButtonsUp(0, X(610), Y(30));
    EXPECT_EQ(W->ButtonState[1], 0);
    EXPECT_EQ(W->PressTracking, 2);
}

TEST_F(TextInput, TheCloseButtonRestoresThePictureAndHidesAtOnce) {
    W->PrintLine(Line(1, 4).c_str(), false);
    W->Refresh(1);
    W->ButtonsDown(ssLeft, X(610), Y(8));
    EXPECT_EQ(W->DisplayState, 0);
    EXPECT_EQ(W->ButtonState[0], 0);
    EXPECT_TRUE(SameArea(W->SavedBackground, W->ClientBounds, Picture, 10, 376));
    EXPECT_TRUE(SameArea(W->SavedBackground, W->ClientBounds, Form->WindowBitmap(), 10, 376));
}

TEST_F(TextInput, ButtonsAreDrawnWhenTheirStateChangesAndDraggingOffReleasesThem) {
    W->ButtonsDown(ssLeft, X(610), Y(60));  // forward, not held: no scrolling step
    // Pressed, drawn sunken into the face and onto the screen picture.
    EXPECT_EQ(W->ButtonDrawn[2], 0);  // released after its action
    LeftButtonDown = 1;
    W->ButtonState[2] = 1;
    W->TrackMouse(ssLeft, X(610), Y(60));
    EXPECT_EQ(W->ButtonState[2], 1);
    EXPECT_EQ(W->ButtonDrawn[2], 1);
    EXPECT_TRUE(SameArea(W->ButtonImages, TRect{10, 45, 20, 80}, W->Face, 606, 49));
    EXPECT_TRUE(SameArea(W->ButtonImages, TRect{10, 45, 20, 80}, Picture, 10 + 606, 376 + 49));
    W->TrackMouse(ssLeft, X(300), Y(60));
    EXPECT_EQ(W->ButtonState[2], 0);
    EXPECT_TRUE(SameArea(W->ButtonImages, TRect{0, 45, 10, 80}, Form->WindowBitmap(), 10 + 606, 376 + 49));
    LeftButtonDown = 0;
}

TEST_F(TextInput, TheWaitMarkRunsItsFramesOverThePanelCorner) {
    const TBitmap& window = Form->WindowBitmap();
    W->WaitMarkFrame = 0;
    W->SetState(0);
    const std::uint8_t before = window.ScanLine(460)[3 * 620];
    W->AnimateWaitMark();
    EXPECT_EQ(W->WaitMarkRect, TRect{});
    EXPECT_EQ(window.ScanLine(460)[3 * 620], before);
    EXPECT_EQ(W->WaitMarkFrame, 0);

    W->SetState(2);
    const int order[] = {0, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int set = 0; set < 2; ++set) {
        W->WaitMarkSet = set;
        W->WaitMarkFrame = 0;
        for (int frame : order) {
            W->AnimateWaitMark();
            EXPECT_EQ(W->WaitMarkRect, (TRect{614, 448, 630, 464}));
            const std::uint8_t* f = WaitMarkFrames()[set][frame];
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 16; ++column) {
                    const std::uint8_t* shown = window.ScanLine(463 - row) + 3 * (614 + column);
                    const std::uint8_t* corner = W->CornerCopy.ScanLine(15 - row) + 3 * column;
                    const std::uint8_t v = f[16 * row + column];
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(shown[c], v ? v : corner[c]) << set << frame << row << column;
                }
        }
    }
    // The mark goes to the window only.
    EXPECT_TRUE(SameArea(W->Face, TRect{604, 72, 620, 88}, Picture, 614, 448));
}

TEST(WaitMarkFrames, EachSetHoldsEightDifferentFramesOfPureWhiteOnNothing) {
    const TWaitMarkFrames& f = WaitMarkFrames();
    for (int set = 0; set < 2; ++set)
        for (int k = 0; k < 8; ++k) {
            int lit = 0;
            for (int i = 0; i < 256; ++i) {
                ASSERT_TRUE(f[set][k][i] == 0 || f[set][k][i] == 255);
                lit += f[set][k][i] != 0;
            }
            EXPECT_GT(lit, 6) << set << " " << k;
            for (int j = 0; j < k && set == 0; ++j) {
                EXPECT_NE(std::memcmp(f[set][k], f[set][j], 256), 0) << k << " " << j;
            }
        }
    // The moon waxes over the frames as shown (0, 7, 6, 5, 4) and wanes again.
    auto lit = [&](int k) {
        int n = 0;
        for (int i = 0; i < 256; ++i) n += f[1][k][i] != 0;
        return n;
    };
    EXPECT_LT(lit(0), lit(7));
    EXPECT_LT(lit(7), lit(6));
    EXPECT_LT(lit(6), lit(5));
    EXPECT_LT(lit(5), lit(4));
    EXPECT_GT(lit(4), lit(3));
    EXPECT_GT(lit(2), lit(1));
}

TEST(ButtonResource, IsThirtyByEightyAndDiffersByLook) {
    TBitmap b;
    EXPECT_FALSE(LoadBitmapResource("NOSUCH", b));
    ASSERT_TRUE(LoadBitmapResource("BUTTON", b));
    ASSERT_EQ(b.Width(), 30);
    ASSERT_EQ(b.Height(), 80);
    for (int row : {0, 10, 45}) {
        const TRect raised{0, row, 10, row + 10}, sunken{10, row, 20, row + 10};
        EXPECT_FALSE(SameArea(b, raised, b, 10, row));
        EXPECT_FALSE(SameArea(b, raised, b, 20, row));
        EXPECT_FALSE(SameArea(b, sunken, b, 20, row));
    }
}

TEST_F(TextInput, AHalfWidthCharacterAsksTheWindowToEndTheProgram) {
    Stage->Pace.CharDelay = 0;
    const std::string text = "A" + Line(5, 1) + "b" + Line(6, 1);
    W->PrintLine(text.c_str(), false);
    EXPECT_EQ(Unprintable, 1);
    // The rest of the line is drawn from the next byte on.
    EXPECT_EQ(MarkerAt(W->TextLayer, 8, 10), 5);
    EXPECT_EQ(MarkerAt(W->TextLayer, 28, 10), 6);
    EXPECT_FALSE(Application->Terminated());  // the end procedure ends the application
}
