// SPDX-License-Identifier: GPL-3.0-or-later
// The title menu's screens as data: the states the menu moves between, the
// pictures and buttons of each button screen, the load screen's slots, and
// the hit test every button screen shares. The main window runs them.
#pragma once
#include <cstdint>

// The title menu's states: each screen returns the next one.
enum MenuState : int {
    kTitleScreen = 0,
    kGameStartMenu = 1,
    kLoadScreen = 2,
    kNameEntry = 3,
    kExtrasMenu = 4,
    kQuitState = 5,
    kMusicRoomPage1 = 6,
    kMusicRoomPage2 = 7,
    kGalleryMenu = 8,
    kGallery0 = 9,
    kGallery1 = 10,
    kStaffRoomChoice = 11,  // leave with TitleChoice 1
    kScenesChoice = 12,     // leave with TitleChoice 2
    kLeaveMenu = 13,        // and above: leave, TitleChoice 0
};

// A button's rectangle in picture coordinates: left <= x < right, top <= y <
// bottom. A disabled button has top = bottom = -1.
struct ButtonRect {
    int Left, Top, Right, Bottom;
    bool Contains(int x, int y) const { return Left <= x && x < Right && Top <= y && y < Bottom; }
};
constexpr ButtonRect kDisabledButton{0, -1, 0, -1};

// The first button containing (x, y), or -1.
int HitButton(const ButtonRect* rects, int count, int x, int y);
// The keyboard's way among buttons: from button from, the nearest one whose
// centre lies in the direction (dx, dy) (one of them 0, the other +1 or -1),
// the distance across the direction counting double; a disabled (empty)
// button is never reached. From -1 the first enabled button. from itself
// when nothing lies that way; -1 when no button is enabled.
int NextButton(const ButtonRect* rects, int count, int from, int dx, int dy);

struct ButtonScreen {
    static constexpr int kMaxButtons = 5;
    const char* Plain;        // picture file, shown as it is
    const char* Highlighted;  // the same with every button lit
    int Count;
    ButtonRect Rects[kMaxButtons];
    int Codes[kMaxButtons];   // the state each button leads to
};

extern const ButtonScreen kTitleButtons;      // 3rd button: extras, only once the game was cleared
extern const ButtonScreen kGameStartButtons;
extern const ButtonScreen kExtrasButtons;
extern const ButtonScreen kGalleryMenuButtons;
constexpr int kTitleExtrasButton = 2;

// ---- The load screen: two pages of ten slots ---------------------------------------------
constexpr int kLoadSlotsPerPage = 10;
constexpr int kLoadPageButton = 10;
constexpr int kLoadBackButton = 11;
constexpr int kLoadButtonCount = 12;
// Slot button i (0..9): two columns of five.
ButtonRect LoadSlotButton(int i);
extern const ButtonRect kLoadPageRect, kLoadBackRect;
// The plain and highlighted pictures of page 0 or 1.
const char* LoadScreenPicture(int page, bool highlighted);
// "YY/MM/DD" and "hh:mm:ss" of a slot's 12-byte time stamp.
void FormatLoadStamp(const char* stamp, char (&date)[16], char (&time)[16]);
