// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayModes.h"

// Switches one window between its normal shape and a full or half screen canvas, keeping the
// offsets of picture and messages in step. Enter serves both canvases and saves the normal bounds,
// which Restore puts back. Chosen is kept apart from Display, so a Restore at the program's end
// does not lose the choice that Remembered reports and Apply later takes up.
void DisplayModes::Enter(DisplayState state, int offsetX, int offsetY, int width, int height) {
    // Going from full to half screen keeps the bounds already saved; saving again would record the
    // full screen window.
    if (Display == kDisplayWindow) {
        SavedLeft = Window.Left();
        SavedTop = Window.Top();
        SavedWidth = Window.WindowWidth();
        SavedHeight = Window.WindowHeight();
    }
    Pictures.OffsetX = offsetX;
    Pictures.OffsetY = offsetY;
    Messages.SetDisplayOffset(offsetX, offsetY);
    Window.SetBorderStyle(TBorderStyle::bsNone);
    Window.SetFormStyle(TFormStyle::fsStayOnTop);
    // Full screen first: the canvas then changes inside the monitor-sized window.
    Window.SetWindowState(TWindowState::wsMaximized);
    if (Window.ClientWidth() != width || Window.ClientHeight() != height) Window.SetClientSize(width, height);
    Changed = 1;
    Chosen = state;
    Display = state;
    Window.Invalidate();
}

void DisplayModes::FullScreen() {
    if (!ModesKnown) return;
    Enter(kDisplayFull, 0, 0, kScreenWidth, kScreenHeight);
}

void DisplayModes::HalfScreen() {
    if (!ModesKnown) return;
    Enter(kDisplayHalf, kHalfScreenLeft, kHalfScreenTop, kHalfScreenWidth, kHalfScreenHeight);
    // The canvas is the half screen's "display": not 800 wide, undone.
    if (Window.ClientWidth() != kHalfScreenWidth) Restore();
}

void DisplayModes::Restore(bool programEnding) {
    // Before the first Enter the saved bounds are all 0 and must not be applied.
    if (Changed != 1) return;
    if (!programEnding) Chosen = kDisplayWindow;
    Pictures.OffsetX = Pictures.OffsetY = 0;
    Messages.SetDisplayOffset(0, 0);
    Window.SetWindowState(TWindowState::wsNormal);
    Window.SetPosition(SavedLeft, SavedTop);
    Window.SetBorderStyle(TBorderStyle::bsToolWindow);
    Window.SetClientSize(kScreenWidth, kScreenHeight);
    Window.SetWindowSize(SavedWidth, SavedHeight);
    Window.Invalidate();
    Window.SetFormStyle(TFormStyle::fsNormal);
    Display = kDisplayWindow;
}

void DisplayModes::Toggle() {
    if (Display == kDisplayWindow) FullScreen();
    else Restore();
}

WindowSettings DisplayModes::Remembered() const {
    WindowSettings s;
    // Outside the normal display the live size is the full screen one, so the saved size is
    // reported.
    const bool normal = Display == kDisplayWindow;
    s.Width = normal ? Window.WindowWidth() : SavedWidth;
    s.Height = normal ? Window.WindowHeight() : SavedHeight;
    s.Display = Chosen;
    return s;
}

void DisplayModes::Apply(const WindowSettings& remembered, bool keepSize) {
    WindowSettings s = remembered;
    int screenWidth = 0, screenHeight = 0;
    Window.AvailableScreenSize(screenWidth, screenHeight);
    ClampWindowSize(s, screenWidth, screenHeight);
    if (!keepSize && s.Width > 0 && s.Height > 0) {
        Window.SetWindowSize(s.Width, s.Height);
        Window.CenterOnScreen();
    }
    // Comes after the sizing, because Enter records the bounds that Restore returns to.
    if (s.Display == kDisplayFull) FullScreen();
    else if (s.Display == kDisplayHalf) HalfScreen();
}
