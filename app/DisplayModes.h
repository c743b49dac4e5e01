// SPDX-License-Identifier: GPL-3.0-or-later
// DisplayModes: the window's three displays, the pop-up's "解像度設定": the
// normal window, the picture full screen, and the 800 x 600 canvas full
// screen with the picture at (80, 60). Full and half screen are the window
// shown full screen on its monitor with the canvas scaled into it; the
// desktop's mode never changes, so other programs' windows never move and
// nothing of theirs is recorded. GUI thread.
#pragma once
#include <cstdint>

#include "app/WindowSettings.h"
#include "platform/Form.h"
#include "screen/Screen.h"
#include "text/MessageWindow.h"

enum DisplayState : std::int32_t { kDisplayWindow = 0, kDisplayFull = 1, kDisplayHalf = 2 };

class DisplayModes {
public:
    // window: the main window; the picture and the message window follow
    // its canvas's offset.
    DisplayModes(TForm& window, ::Screen& screen, TMessageWindow& messages)
        : Window(window), Pictures(screen), Messages(messages) {}

    // "フルスクリーン" and "ハーフスクリーン"; nothing before the window
    // exists (ModesKnown). A half screen whose 800-wide canvas cannot be had
    // is undone.
    void FullScreen();
    void HalfScreen();
    // "最初の解像度": the normal window again, at its place and size. The
    // program's own return at its end (programEnding) keeps the player's
    // choice for the next run.
    void Restore(bool programEnding = false);
    // Alt+Enter, F11: between the normal window and full screen.
    void Toggle();
    DisplayState Current() const { return Display; }

    // What the next run starts with, and applying it.
    WindowSettings Remembered() const;
    void Apply(const WindowSettings& remembered, bool keepSize);

    // Set once the window exists: the display states are there from then on.
    std::uint8_t ModesKnown = 0;
    // A full or half screen has been entered at least once.
    std::uint8_t Changed = 0;
    // The normal window's place and size when it was left (it may have been resized).
    std::int32_t SavedLeft = 0, SavedTop = 0;
    std::int32_t SavedWidth = 0, SavedHeight = 0;

private:
    // The normal window's place kept, the canvas of state at (offsetX,
    // offsetY), full screen.
    void Enter(DisplayState state, int offsetX, int offsetY, int width, int height);
    TForm& Window;
    ::Screen& Pictures;
    TMessageWindow& Messages;
    DisplayState Display = kDisplayWindow;
    // The display state the player chose last.
    DisplayState Chosen = kDisplayWindow;
};
