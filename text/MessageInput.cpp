// SPDX-License-Identifier: GPL-3.0-or-later
// TMessageWindow: the input side. Choice items picked with the mouse or the
// keyboard, the close / history-back / history-forward buttons with the two
// history scroll loops, and the page-wait mark.
#include <algorithm>
#include <cstring>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "resources/Bitmaps.h"
#include "text/MessageWindow.h"

namespace {

// Right and bottom edges are outside, so a point on the edge shared by two buttons hits just the
// lower one.
bool Contains(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

// A window position relative to an origin, kept within int whatever the
// position (a scripted or synthetic event may lie at the ends of the range).
int Relative(int position, int origin, int offset) {
    // Widened first, so that the subtraction cannot overflow before the clamp.
    const long long v = static_cast<long long>(position) - origin - offset;
    return static_cast<int>(std::clamp<long long>(v, -(1 << 30), 1 << 30));
}

void CopyPlain(TBitmap& destination, const TRect& destRect, const TBitmap& source, const TRect& sourceRect) {
    // The canvas keeps its copy mode between calls, so the caller's mode is put back afterwards.
    const TCopyMode kept = destination.Canvas.CopyMode;
    destination.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    destination.Canvas.CopyRect(destRect, source.Canvas, sourceRect);
    destination.Canvas.CopyMode = kept;
}

// Rows of each button in the "BUTTON" image: close, back, forward.
constexpr int kButtonRows[3][2] = {{0, 10}, {10, 45}, {45, 80}};

}  // namespace

// ---- Choices ------------------------------------------------------------------------------

void TMessageWindow::AddChoice(const char* text, std::int32_t value, int flag) {
    // Items beyond the last slot are dropped.
    if (ChoiceCount >= kChoices) return;
    if (!text) text = "";
    // The first item starts a new list, so the values and texts of the previous one must go before
    // anything is stored. Clear also sets LineCount to 0; with bit 0 of DisplayState set it gets
    // mode 0 and leaves Target and the window alone.
    if (ChoiceCount == 0) {
        std::memset(ChoiceText, 0, sizeof ChoiceText);
        std::fill(std::begin(ChoiceValue), std::end(ChoiceValue), -1);
        std::memset(ChoiceFlag, 0, sizeof ChoiceFlag);
        Clear((DisplayState & 1) ? 0 : 1);
    }
    // Two leading backslashes mark an item that is shown without them but cannot be picked: a
    // negative value is passed over by both the mouse and the keyboard.
    if (text[0] == '\\' && text[1] == '\\') {
        text += 2;
        value = -1;
    }
    const int n = ChoiceCount;
    // One byte is kept for the NUL. If the cut splits a character, DrawCells stops at the lead
    // byte left over.
    const std::size_t length = strnlen(text, kLineBytes - 1);
    std::memcpy(ChoiceText[n], text, length);
    ChoiceText[n][length] = 0;
    ChoiceValue[n] = value;
    ChoiceFlag[n] = flag != 0;
    PrintAt(ChoiceText[n], ChoiceRect[n].Left, ChoiceRect[n].Top, flag != 0 ? 1 : 0);
    ChoiceCount += 1;
    SelectedChoice = -1;
}

// Items 0 to 3 form the left column and 4 to 7 the right one. Directions are 0 up, 1 left, 2 right
// and 3 down; up and down run on between the columns, so down from 3 goes to 4. If the target has
// a negative value the highlight stays: left from 5 leads to 1, or nowhere when 1 cannot be
// picked.
void TMessageWindow::MoveChoice(int direction) {
    int cur = -1;
    for (int i = 0; i < kChoices; ++i)
        if (ChoiceState[i] == 2 && ChoiceText[i][0]) cur = i;
    if (cur != -1) {
        int to = cur;
        if (direction == 0 && cur > 0) to = cur - 1;
        else if (direction == 1 && cur > 3) to = cur - 4;
        else if (direction == 2 && cur < 4) to = cur + 4;
        else if (direction == 3 && cur < 7) to = cur + 1;
        if (ChoiceValue[to] >= 0) cur = to;
    } else {
        // With nothing highlighted, the first item that can be picked is taken, whatever the
        // direction.
        for (int i = 0; i < kChoices && cur == -1; ++i)
            if (ChoiceValue[i] >= 0) cur = i;
    }
    for (int i = 0; i < kChoices; ++i) ChoiceState[i] = (i == cur && ChoiceValue[i] >= 0) ? 2 : 1;
    if (BacklogTouched) {
        // The history view is dropped: the page is drawn afresh.
        BacklogTouched = 0;
        BacklogScroll = 0;
        // Equal values in both arrays make RedrawChoices find no difference, so it draws no item
        // and leaves SelectedChoice at -1.
        std::memset(ChoiceState, 0xFF, sizeof ChoiceState);
        std::memset(ChoicePrevState, 0xFF, sizeof ChoicePrevState);
        Clear(ClearPage);
    }
    RedrawChoices();
}

void TMessageWindow::TrackMouse(TShiftState shift, int x, int y) {
    const int lx = Relative(x, WindowRect.Left, OffsetX), ly = Relative(y, WindowRect.Top, OffsetY);
    // While the left button is held, a pressed button the pointer has left is let go, and choices
    // are not followed. PressTracking 0 makes the next ButtonsUp reset the buttons.
    if (shift & ssLeft) {
        const TRect* rects[3] = {&CloseButtonRect, &BackButtonRect, &ForwardButtonRect};
        for (int b = 0; b < 3; ++b)
            if (ButtonState[b] == 1 && !Contains(*rects[b], lx, ly)) ButtonState[b] = 0;
        DrawButtons(1);
        PressTracking = 0;
        return;
    }
    if (!Host || !Host->ChoicePending()) return;
    // A pointer outside every item sets all states to 1, which also takes back the selection in
    // RedrawChoices.
    for (int i = 0; i < kChoices; ++i)
        ChoiceState[i] = Contains(ChoiceRect[i], lx, ly) && ChoiceText[i][0] && ChoiceValue[i] >= 0 ? 2 : 1;
    RedrawChoices();
    PressTracking = 2;
}

void TMessageWindow::RedrawChoices() {
    // The selection is worked out before the display test, so it stays right while the window is
    // hidden.
    SelectedChoice = -1;
    for (int i = 0; i < kChoices; ++i)
        if (ChoiceState[i] == 2 && ChoiceText[i][0]) SelectedChoice = ChoiceValue[i];
    if (DisplayState < 2) return;
    for (int i = 0; i < kChoices; ++i) {
        // ChoicePrevState is only compared here; ChoicesChanged brings it up to date. Until that
        // is called, a changed item is drawn again on each pass.
        if (ChoiceState[i] == ChoicePrevState[i]) continue;
        const int style = ChoiceState[i] == 2 && ChoiceValue[i] >= 0 ? 2 : ChoiceFlag[i] ? 1 : 0;
        PrintAt(ChoiceText[i], ChoiceRect[i].Left, ChoiceRect[i].Top, style);
    }
    // PrintAt has drawn on the text layer and the main window but not on Target. This brings
    // Target into step without presenting the window again.
    Refresh(0);
}

// Reports a change once: the copy makes the next call return false until a state changes again.
bool TMessageWindow::ChoicesChanged() {
    if (std::memcmp(ChoiceState, ChoicePrevState, sizeof ChoiceState) == 0) return false;
    std::memcpy(ChoicePrevState, ChoiceState, sizeof ChoiceState);
    return true;
}

// ---- Buttons and mouse ---------------------------------------------------------------------

bool TMessageWindow::HitTest(int area, int x, int y) const {
    const TRect* r;
    switch (area) {
        case AreaButtons: r = &ButtonColumn; break;
        case AreaBack: r = &BackButtonRect; break;
        case AreaForward: r = &ForwardButtonRect; break;
        case AreaClose: r = &CloseButtonRect; break;
        case AreaWindow:
        case AreaWindowDrag: r = &ClientBounds; break;
        default: return false;
    }
    return Contains(*r, Relative(x, WindowRect.Left, OffsetX), Relative(y, WindowRect.Top, OffsetY));
}

// History lines 40 - L - BacklogScroll to 43 - L - BacklogScroll (at most
// 39) on lines 0, 1, 2, ... of the window.
void TMessageWindow::RedrawHistory(int lines) {
    // Example: with 2 lines on the page and a scroll of 1, first is 37 and last is min(40, 39) =
    // 39, so three lines are drawn. At most four fit the range, which keeps k below 4, where
    // PrintLine would clear the panel.
    const int first = std::max(0, kHistoryLines - lines - BacklogScroll);
    const int last = std::min(kHistoryLines + 3 - lines - BacklogScroll, kHistoryLines - 1);
    for (int i = first, k = 0; i <= last; ++i, ++k) {
        // PrintLine takes its row from LineCount, so the caller has to restore the count
        // afterwards.
        LineCount = k;
        PrintLine(History[i], true);
    }
}

void TMessageWindow::ButtonsDown(TShiftState shift, int x, int y) {
    if (!(shift & ssLeft)) return;
    if (HitTest(AreaButtons, x, y)) PressButton(x, y);
    // Set after PressButton, which may return only once the button is up; a ButtonsUp handled
    // inside its loops leaves 2 here.
    PressTracking = 0;
}

void TMessageWindow::PressButton(int x, int y) {
    const int lx = Relative(x, WindowRect.Left, OffsetX), ly = Relative(y, WindowRect.Top, OffsetY);
    if (Contains(CloseButtonRect, lx, ly)) ButtonState[0] = 1;
    else if (Contains(BackButtonRect, lx, ly)) ButtonState[1] = 1;
    else if (Contains(ForwardButtonRect, lx, ly)) ButtonState[2] = 1;
    DrawButtons(1);

    if (ButtonState[0] == 1) {
        // Must come before Hide, because RestoreBackground does nothing once DisplayState is below
        // 2.
        RestoreBackground(1);
        Hide();
        // ButtonDrawn still holds 1, so the next DrawButtons repaints the button as released.
        ButtonState[0] = 0;
    }
    // The scroll loops run while the button is held: the main window's
    // mouse-up handler clears LeftButtonDown from inside the nested loop.
    auto held = [this] { return Host && Host->LeftButtonHeld() && !(Application && Application->Terminated()); };
    auto step = [] {
        Clock::Sleep(100);
        // Messages have to be handled in the loop: the release that ends it arrives through them.
        // The sleep sets the pace of the scrolling.
        if (Application) Application->HandleMessage();
    };
    if (ButtonState[1] == 1 && (DisplayState & 1) == 0) {
        while (held()) {
            ScrollHistory(true);
            step();
        }
        ButtonState[1] = 0;
        DrawButtons(1);
    }
    if (ButtonState[2] == 1) {
        while (held()) {
            ScrollHistory(false);
            step();
        }
        ButtonState[2] = 0;
        DrawButtons(1);
    }
}

bool TMessageWindow::ScrollHistory(bool back) {
    // Clear and RedrawHistory both change LineCount, so the page's own count is kept and put back.
    const int lines = LineCount;
    // Scrolling back ends when the oldest line is at the top: with 4 lines on the page
    // BacklogScroll runs from 0 to 36. Scrolling forward ends at 0, the page itself.
    if (back ? (DisplayState & 1) != 0 || lines + BacklogScroll >= kHistoryLines : BacklogScroll == 0) return false;
    // History lines are redrawn at once, not typed.
    TextPace* pace = Host ? &Host->TypingPace() : nullptr;
    // The delay belongs to the host and also paces normal typing, so it must be restored after the
    // redraw.
    const std::int32_t delay = pace ? pace->CharDelay : 0;
    if (pace) pace->CharDelay = 0;
    Clear(ClearPanel);
    BacklogScroll += back ? 1 : -1;
    RedrawHistory(lines);
    LineCount = lines;
    if (pace) pace->CharDelay = delay;
    return true;
}

void TMessageWindow::ButtonsUp(TShiftState shift, int x, int y) {
    // Resets the buttons only after a press or a drag with the button held; otherwise there is
    // nothing to release.
    if (PressTracking == 0) {
        std::memset(ButtonState, 0, sizeof ButtonState);
        DrawButtons(1);
    }
    PressTracking = 2;
}

void TMessageWindow::DrawButtons(int present) {
    const TRect* rects[3] = {&CloseButtonRect, &BackButtonRect, &ForwardButtonRect};
    for (int b = 0; b < 3; ++b) {
        const int state = ButtonState[b];
        if (state == ButtonDrawn[b]) continue;
        // The states lie side by side in the image, 10 pixels each: state 1 is taken from x 10 to
        // 20.
        CopyPlain(Face, *rects[b], ButtonImages, TRect{10 * state, kButtonRows[b][0], 10 * state + 10, kButtonRows[b][1]});
        ButtonDrawn[b] = state;
    }
    // Face and ButtonDrawn are already updated at this point, even when the window is hidden or
    // bit 0 of DisplayState keeps the column off the screen.
    if (DisplayState != 2 || present != 1 || !Target) return;
    const TRect page{WindowRect.Left + ButtonColumn.Left, WindowRect.Top + ButtonColumn.Top,
                     WindowRect.Left + ButtonColumn.Right, WindowRect.Top + ButtonColumn.Bottom};
    CopyPlain(*Target, page, Face, ButtonColumn);
    PresentTargetArea(page);
}

// ---- Wait mark ---------------------------------------------------------------------------------

void TMessageWindow::AnimateWaitMark() {
    if (DisplayState < 2) return;
    WaitMarkRect = TRect{WindowRect.Right - 16, WindowRect.Bottom - 16, WindowRect.Right, WindowRect.Bottom};
    // Each frame starts from the clean panel corner, or the pixels of the last frame would show
    // through.
    CopyPlain(MarkCell, TRect{0, 0, 16, 16}, CornerCopy, TRect{0, 0, 16, 16});
    const std::uint8_t* frame = WaitMarkFrames()[WaitMarkSet != 0 ? 1 : 0][WaitMarkFrame & 7];
    for (int row = 0; row < 16; ++row) {
        std::uint8_t* line = MarkCell.ScanLine(15 - row);  // row 0 is the bottom line
        for (int column = 0; column < 16; ++column) {
            const std::uint8_t v = frame[16 * row + column];
            // A zero leaves the panel visible; any other value is written to all three channels as
            // a grey.
            if (v) line[3 * column] = line[3 * column + 1] = line[3 * column + 2] = v;
        }
    }
    // The mark goes straight to the main window and is not drawn on Target.
    PresentRect(MarkCell, TRect{0, 0, 16, 16}, WaitMarkRect.Left, WaitMarkRect.Top);
    // Frames run downwards, 7 to 0, then start again at 7.
    WaitMarkFrame = WaitMarkFrame - 1 < 0 ? 7 : WaitMarkFrame - 1;
}
