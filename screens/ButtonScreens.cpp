// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/ButtonScreens.h"

#include <cstdio>

// Where rectangles overlap, the lower index wins. An empty rectangle contains no point, so a
// disabled button is never hit.
int HitButton(const ButtonRect* rects, int count, int x, int y) {
    for (int i = 0; i < count; ++i)
        if (rects[i].Contains(x, y)) return i;
    return -1;
}

int NextButton(const ButtonRect* rects, int count, int from, int dx, int dy) {
    const auto enabled = [&](int i) { return rects[i].Right > rects[i].Left && rects[i].Bottom > rects[i].Top; };
    // A start that is out of range or itself disabled has no usable centre, so the direction is
    // ignored here.
    if (from < 0 || from >= count || !enabled(from)) {
        for (int i = 0; i < count; ++i)
            if (enabled(i)) return i;
        return -1;
    }
    // Centres doubled, so that they stay whole numbers.
    const int fx = rects[from].Left + rects[from].Right, fy = rects[from].Top + rects[from].Bottom;
    // While best still equals from, nothing has been found, so the initial bestScore of 0 is never
    // compared.
    int best = from;
    long long bestScore = 0;
    for (int i = 0; i < count; ++i) {
        if (i == from || !enabled(i)) continue;
        const long long ax = rects[i].Left + rects[i].Right - fx, ay = rects[i].Top + rects[i].Bottom - fy;
        // One of dx and dy must be 0: along is then the signed distance in the direction, and
        // across the absolute distance on the other axis.
        const long long along = ax * dx + ay * dy, across = dx != 0 ? (ay < 0 ? -ay : ay) : (ax < 0 ? -ax : ax);
        if (along <= 0) continue;
        // Going right from load slot 0, slot 5 scores 460 + 0 and slot 6 scores 460 + 2 * 100 =
        // 660, so slot 5 wins. On a tie the lower index stays.
        const long long score = along + 2 * across;
        if (best == from || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

const ButtonScreen kTitleButtons = {
    "start01.sga", "start02.sga", 4,
    {{200, 100, 450, 170}, {200, 170, 450, 240}, {200, 240, 450, 310}, {200, 310, 450, 380}},
    {kGameStartMenu, kNameEntry, kExtrasMenu, kQuitState},
};
// Rects and Codes run in parallel. Entries past Count are zero, and code 0 is kTitleScreen, so
// loops must stop at Count.
const ButtonScreen kGameStartButtons = {
    "gstart1.sga", "gstart2.sga", 3,
    {{190, 110, 450, 200}, {180, 200, 460, 290}, {170, 290, 470, 380}},
    {kLeaveMenu, kLoadScreen, kTitleScreen},
};
const ButtonScreen kExtrasButtons = {
    "omake01.sga", "omake02.sga", 5,
    {{200, 90, 450, 150}, {200, 150, 450, 210}, {200, 210, 450, 270}, {200, 270, 450, 330}, {170, 330, 480, 390}},
    {kGalleryMenu, kMusicRoomPage1, kScenesChoice, kStaffRoomChoice, kTitleScreen},
};
const ButtonScreen kGalleryMenuButtons = {
    "cgmenu1.sga", "cgmenu2.sga", 2,
    {{150, 150, 500, 220}, {230, 270, 420, 340}},
    {kGallery0, kGallery1},
};

// Slots run down the first column, then the second: i = 7 is column 1, row 2, giving {305, 240,
// 430, 290}.
ButtonRect LoadSlotButton(int i) {
    const int column = i / 5, row = i % 5;
    return {75 + 230 * column, 140 + 50 * row, 200 + 230 * column, 190 + 50 * row};
}
const ButtonRect kLoadPageRect{70, 80, 150, 130};
const ButtonRect kLoadBackRect{280, 80, 570, 130};

const char* LoadScreenPicture(int page, bool highlighted) {
    static const char* const names[2][2] = {{"Load1.sga", "Load2.sga"}, {"Load3.sga", "Load4.sga"}};
    // Any page other than 0 takes the second pair.
    return names[page != 0][highlighted];
}

// The precision in %2.2s stops each read after two characters, so the stamp needs no terminator:
// "240131235959" gives "24/01/31" and "23:59:59".
void FormatLoadStamp(const char* stamp, char (&date)[16], char (&time)[16]) {
    std::snprintf(date, sizeof date, "%2.2s/%2.2s/%2.2s", stamp, stamp + 2, stamp + 4);
    std::snprintf(time, sizeof time, "%2.2s:%2.2s:%2.2s", stamp + 6, stamp + 8, stamp + 10);
}
