// SPDX-License-Identifier: GPL-3.0-or-later
// The three fixed sequences the script starts: the logo, the call scene and
// the staff roll. They run on the GUI thread inside the interpreter's
// hand-over, on the screen's pictures and pages.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

class Screen;

// Greatest common divisor by repeated subtraction; both must be positive
// (anything else gives 1).
int Gcd(int a, int b);

// Scales rectangle s of src onto rectangle d of dst by pixel replication:
// destination column k takes source column (k + 1) * sw / dw, row j source
// row (j + 1) * sh / dh (from s's top-left); a pixel whose source column or
// row would be sw or sh is not written, so d's last column and row keep
// what they held. Both rectangles are clipped to their pictures.
void ScaleCopy(const TRect& s, const TBitmap& src, TBitmap& dst, const TRect& d);

// "bland2.gsa" zoomed out from 40 times its size over 40 frames of 25 ms,
// then "bland1.gsa" wiped in through "mask1.gsa", then a second's pause.
void ShowLogo(Screen& screen);

// "g_park01.gsa" widening from 1.6 times its size over 61 unpaced frames,
// with the figure "data01.gsa" blended over it through "data01m.gsa".
void PlayCallScene(Screen& screen);

// The staff roll's text blocks of a credits picture: from an ink line
// after a blank one (or the top) to the next blank line, which the block
// includes; left 0, right one past the rightmost ink. Ink is a pixel of
// the left 320 columns of lines 0..479 whose first byte is not 0. A block
// still open at line 479 is dropped; at most max blocks.
int FindTextBlocks(const TBitmap& credits, TRect* blocks, int max);
constexpr int kMaxTextBlocks = 30;
constexpr int kStaffRollParts = 9;

struct StaffRollHost {
    std::function<void(bool shown)> SetTextMode;
    std::function<void()> ProcessMessages;
    // A click or a quit request ends the part being shown.
    std::function<bool()> StopRequested;
    bool GameCleared = false;  // then a stop skips the remaining parts too
    std::vector<std::string> Backgrounds;  // one picture per part
    // Optional: told at the end of each part (1..9) how far the roll is behind
    // its schedule then, in ms (negative: ahead).
    std::function<void(int part, std::int64_t lateMs)> PartEnded;
};
// A part's set-up: credits picture "staffNN.sga" into MaskImage, its
// background darkened into ScreenImage and kept clean in WorkImage, the
// screen presented; returns the credits' text blocks.
int BeginStaffRollPart(Screen& screen, const std::vector<std::string>& backgrounds, int part,
                       TRect (&blocks)[kMaxTextBlocks]);
// One frame of the scroll: each of the count blocks of credits ORed onto out
// b lines below its place there and shown, with the trail below it down to
// where its bottom was p lines below, then taken off again from clean.
void StaffRollFrame(Screen& screen, TBitmap& out, const TBitmap& credits, const TBitmap& clean, const TRect* blocks,
                    int count, int b, int p);
// Nine parts of credits scrolling up over darkened backgrounds, then a
// cross-fade to "black.gsa".
void PlayStaffRoll(Screen& screen, const StaffRollHost& host);
