#include "text/MessageWindow.h"

#include <cstring>

TMessageWindow::TMessageWindow(const TRect& rect, const char* folder) : WindowRect(rect) {
    const int w = rect.Width(), h = rect.Height();
    ClientBounds = TRect{0, 0, w, h};
    ButtonColumn = TRect{w - 14, 4, w - 4, h - 4};
    std::memset(ChoiceState, 0xFF, sizeof ChoiceState);
    std::memset(ChoicePrevState, 0xFF, sizeof ChoicePrevState);
}

void TMessageWindow::Show() {
    if (DisplayState < 2) DisplayState += 2;
}

void TMessageWindow::Hide() {
    if (DisplayState > 1) DisplayState -= 2;
}

void TMessageWindow::SetState(std::int32_t state) { DisplayState = state; }
void TMessageWindow::Refresh(int present) {}
void TMessageWindow::RestoreBackground(int present) {}
void TMessageWindow::Clear(int mode) {}
void TMessageWindow::AnimateWaitMark() {}

void TMessageWindow::SetDisplayOffset(int x, int y) {
    OffsetX = x;
    OffsetY = y;
}

bool TMessageWindow::HitTest(int area, int x, int y) const {
    const TRect& r = area == 0 ? ButtonColumn : ClientBounds;
    const int lx = x - OffsetX - WindowRect.Left, ly = y - OffsetY - WindowRect.Top;
    return lx >= r.Left && lx < r.Right && ly >= r.Top && ly < r.Bottom;
}

void TMessageWindow::ButtonsDown(TShiftState shift, int x, int y) {}
void TMessageWindow::ButtonsUp(TShiftState shift, int x, int y) {}
void TMessageWindow::TrackMouse(TShiftState shift, int x, int y) {}
void TMessageWindow::MoveChoice(int direction) {}
bool TMessageWindow::ChoicesChanged() { return false; }
