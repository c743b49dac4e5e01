// SPDX-License-Identifier: GPL-3.0-or-later
// Scripted input (--input FILE): one action a line, performed one at a time
// whenever the program waits for the reader.
//   click [X Y]   move to the point, press and release the left button
//                 (X Y in picture coordinates; alone: the centre, 320 240)
//   rclick [X Y]  the same with the right button
//   tap [X Y]     a quick left click: the move, the press and the release
//                 delivered together, as an X server delivers a short tap
//   move X Y      move the mouse
//   key NAME      press a key: enter, space, escape, home, end, up, down,
//                 left, right, tab, backspace, delete, pageup, pagedown,
//                 menu (the context-menu key), 0-9, kp0-kp9 (keypad),
//                 a-z, f1-f12; with held modifiers before it: shift+f10,
//                 ctrl+x, alt+enter
//   hold NAME     press a key and keep it down (ctrl, shift, alt ...)
//   release NAME  let a held key go
//   wheel up|down [X Y]  turn the mouse wheel one notch at the point
//                 (alone: the centre)
//   menu ITEM     pick a pop-up menu item by its component name (Save3)
//   type TEXT     UTF-8 text into the focused edit box
//   grab FILE     the window as it is shown (its size, scaled, with any
//                 border) saved as PNG
//   typing        the next action comes while a page is being typed, when
//                 the window takes input then (the reader's preference
//                 that a click shows the page); else at the next wait
//   wait MS       let MS milliseconds pass before the next action; the
//                 window's 250 ms timer ticks in them (the wait mark moves
//                 on). With --fast the time is the virtual clock's, and the
//                 timer ticks only in such waits, so its frames are the
//                 same on every run.
// Blank lines and lines starting with "#" are skipped. Coordinates beyond
// -32767..32767 are taken as the nearest end of that range.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Timer.h"

class TMainForm;

struct InputAction {
    enum class Kind { Click, RightClick, Tap, Move, Key, Hold, Release, Wheel, Menu, Type, Grab, Typing, Wait } What = Kind::Click;
    int X = 320, Y = 240;  // a wait's milliseconds in X
    std::uint16_t Key = 0;  // Windows virtual-key code
    unsigned Shift = 0;     // a key's modifiers (TShiftState); a wheel's notches (+1 up, -1 down)
    std::string Text;       // menu item name, typed text or file
    int Line = 0;
};

// False with a message (naming the line) in error when a line is not an action.
bool ParseInputScript(const std::string& text, std::vector<InputAction>& actions, std::string& error);

// Virtual-key code of a key name, 0 if unknown.
std::uint16_t KeyCodeByName(const std::string& name);

// Performs the actions on the window: hooked to the application's idle
// notification, it acts when the window waits for the reader and nothing
// else is pending, and closes the window once the actions have run out.
class InputPlayer {
public:
    InputPlayer(TMainForm& form, std::vector<InputAction> actions);
    void OnIdle();

    // The longest wait a script may ask for, in milliseconds.
    static constexpr int kLongestWaitMs = 3600000;

private:
    void PerformNext();
    // The next action may come now: at a wait for the reader, or, after
    // "typing", while a page is typed if that takes input, or at a wait
    // later than the one the last action came in.
    bool Due() const;
    void Wait(int ms);
    TMainForm& Form;
    std::vector<InputAction> Actions;
    std::size_t Next = 0;
    bool Posted = false;
    bool Releasing = false;  // a click's release is still queued
    bool Closing = false;
    // A wait on the real clock runs out on this timer.
    TTimer WaitTimer;
    bool Waiting = false;
    std::int32_t LastActionWait = -1;  // the window's WaitSerial when the last action came
    // Virtual milliseconds waited since the window's timer last ticked.
    int TickPhase = 0;
};
