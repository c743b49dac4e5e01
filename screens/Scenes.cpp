// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/Scenes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/BGraphic.h"
#include "platform/Clock.h"
#include "screen/Screen.h"
#include "screen/ScreenSteps.h"

namespace {

// Plays the logo, the call scene and the staff roll by drawing each frame into the screen's own
// picture and presenting it, blocking until the sequence is over. The logo zooms through ScaleCopy
// on a timed schedule, and the call scene blends a figure over a stretched page with no pacing.
// The staff roll first splits a credits picture into text blocks, then moves them over a darkened
// background, with a clean copy to erase from.
const TRect kWhole{0, 0, kScreenWidth, kScreenHeight};

// Frames paced on an absolute schedule (the transitions' pacing).
void PacedPresent(Screen& screen, ScreenSteps::StepSchedule& schedule, std::uint32_t interval) {
    // The time is read before the present, so what the present itself costs is not in the figure
    // the sleep works from.
    const std::uint32_t elapsed = schedule.Elapsed();
    schedule.Advance(interval);
    screen.Present(screen.ScreenImage(), kWhole);
    schedule.SleepIfAhead(elapsed);
}

}  // namespace

int Gcd(int a, int b) {
    // With a zero or negative argument the subtraction below would never reach equality.
    if (a <= 0 || b <= 0) return 1;
    while (a != b) {
        if (a > b) a -= b;
        else b -= a;
    }
    return a;
}

void ScaleCopy(const TRect& s, const TBitmap& src, TBitmap& dst, const TRect& d) {
    const int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // The reduced ratios: the same columns and rows, with smaller products.
    const int gx = Gcd(sw, dw), gy = Gcd(sh, dh);
    // The 64-bit ratios also make the products below 64-bit. For 16 source columns on 640, the
    // divisor 16 gives 1 and 40: columns 0..38 take source column 0, column 39 takes column 1, and
    // column 639 would take column 16, which is sw, so it is skipped.
    const std::int64_t rsw = sw / gx, rdw = dw / gx, rsh = sh / gy, rdh = dh / gy;
    for (int j = 0; j < dh; ++j) {
        const int sy = static_cast<int>((j + 1) * rsh / rdh);
        const int y = d.Top + j, fromY = s.Top + sy;
        // Positions outside either picture are skipped one by one, so a rectangle that hangs over
        // an edge keeps its scale.
        if (sy >= sh || y < 0 || y >= dst.Height() || fromY < 0 || fromY >= src.Height()) continue;
        std::uint8_t* out = dst.ScanLine(y);
        const std::uint8_t* in = src.ScanLine(fromY);
        for (int k = 0; k < dw; ++k) {
            const int sx = static_cast<int>((k + 1) * rsw / rdw);
            const int x = d.Left + k, fromX = s.Left + sx;
            if (sx >= sw || x < 0 || x >= dst.Width() || fromX < 0 || fromX >= src.Width()) continue;
            std::uint8_t* to = out + 3 * x;
            const std::uint8_t* from = in + 3 * fromX;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

void ShowLogo(Screen& screen) {
    // ScaleCopy never writes the last column and row, so they keep this zero throughout the zoom.
    screen.ScreenImage().Fill(0);
    screen.LoadPage(4, "bland2.gsa");
    TMyGraphic& page = *screen.Pages[4];
    page.Rebuild();
    ScreenSteps::StepSchedule schedule;
    // s is half the width of the source rectangle, centred on (320, 240). At s = 8 it is 312..328
    // by 234..246; at s = 320 it is the whole page.
    for (int s = 8; s <= 320; s += 8) {
        const TRect from{320 - s, 240 - 240 * s / 320, 320 + s, 240 + 240 * s / 320};
        ScaleCopy(from, page, screen.ScreenImage(), kWhole);
        PacedPresent(screen, schedule, 25);
    }
    // Page 4 can be loaded again here because the zoom's last frame is already in ScreenImage.
    screen.LoadPage(4, "bland1.gsa");
    screen.MaskWipe(0, 4, 1);
    Clock::Sleep(1000);
}

void PlayCallScene(Screen& screen) {
    // The figure stands on the bottom line: its line y is screen line y + 82.
    static constexpr int kWidth = 190, kHeight = 398, kLeft = 200;
    for (int i = 0; i <= 2; ++i) screen.Images[i]->Fill(0);
    screen.LoadPage(4, "g_park01.gsa");
    screen.SrcPage = 0;
    TMyGraphic& page = *screen.Pages[4];
    page.Rebuild();

    // The figure's colour and opacity, lines counted from the bottom.
    std::vector<std::uint8_t> colour(kWidth * kHeight * 3), opacity(kWidth * kHeight);
    {
        TMyGraphic figure;
        const auto copyLines = [&figure](const std::function<void(int, const std::uint8_t*, int)>& take) {
            // The size is read on each call because the two pictures may differ. Where the opacity
            // picture does not reach, the buffer keeps its initial 0 and the background shows
            // through.
            const int lines = std::min(kHeight, figure.Height()), width = std::min(kWidth, figure.Width());
            for (int r = 0; r < lines; ++r) take(r, ScreenSteps::Row(figure, r), width);
        };
        figure.LoadFromFile("data01.gsa");
        copyLines([&](int r, const std::uint8_t* row, int width) {
            std::memcpy(&colour[static_cast<std::size_t>(r * kWidth * 3)], row, static_cast<std::size_t>(width * 3));
        });
        figure.LoadFromFile("data01m.gsa");
        copyLines([&](int r, const std::uint8_t* row, int width) {
            // Only the first of a pixel's three bytes is used as its opacity.
            for (int x = 0; x < width; ++x) opacity[static_cast<std::size_t>(r * kWidth + x)] = row[3 * x];
        });
    }

    TMyGraphic& out = screen.ScreenImage();
    for (int s = 200; s <= 320; s += 2) {
        const TRect from{320 - s, 240 - 240 * s / 320, 320 + s, 240 + 240 * s / 320};
        out.Canvas.CopyMode = TCopyMode::cmSrcCopy;
        // The whole background is drawn again for each frame, so the figure is blended onto fresh
        // pixels and not onto its own last blend.
        out.Canvas.CopyRect(kWhole, page.Canvas, from);
        // The loops below write through raw line pointers, so a picture narrower than 390 or lower
        // than 480 gets no figure.
        if (out.Width() >= kLeft + kWidth && out.Height() >= kScreenHeight) {
            for (int r = 0; r < kHeight; ++r) {
                std::uint8_t* line = out.ScanLine(kScreenHeight - 1 - r) + 3 * kLeft;
                const std::uint8_t* fig = &colour[static_cast<std::size_t>(r * kWidth * 3)];
                const std::uint8_t* alpha = &opacity[static_cast<std::size_t>(r * kWidth)];
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned a = alpha[x];
                    for (int c = 0; c < 3; ++c) {
                        std::uint8_t& v = line[3 * x + c];
                        v = static_cast<std::uint8_t>(BGraphic::Mul(a, fig[3 * x + c]) + BGraphic::Mul(255 - a, v));
                    }
                }
            }
        }
        screen.Present(out, kWhole);
    }
}

int FindTextBlocks(const TBitmap& credits, TRect* blocks, int max) {
    const int lines = std::min(kScreenHeight, credits.Height()), columns = std::min(320, credits.Width());
    int count = 0;
    bool open = false, previousBlank = true;
    TRect block{};
    for (int y = 0; y < lines; ++y) {
        const std::uint8_t* row = credits.ScanLine(y);
        int rightmost = -1;
        for (int x = 0; x < columns; ++x)
            if (row[3 * x] != 0) rightmost = x;
        const bool blank = rightmost < 0;
        if (!blank && !open && previousBlank) {
            open = true;
            block = TRect{0, y, 0, 0};
        }
        if (open && !blank) block.Right = std::max(block.Right, rightmost + 1);
        if (open && blank) {
            block.Bottom = y + 1;
            open = false;
            if (count < max) blocks[count++] = block;
        }
        previousBlank = blank;
    }
    return count;
}

void StaffRollFrame(Screen& screen, TBitmap& out, const TBitmap& credits, const TBitmap& clean, const TRect* blocks,
                    int count, int b, int p) {
    for (int i = 0; i < count; ++i) {
        const TRect& t = blocks[i];
        // The trail below the block's new place, down to its last bottom.
        screen.Present(out, TRect{160, t.Bottom + b, t.Right + 160, t.Bottom + p});
        // The block ORed onto the clean background, shown, and taken off again.
        const TRect at{160, t.Top + b, t.Right + 160, t.Bottom + b};
        // Black credit pixels are 0 and change nothing under OR, so the text needs no separate
        // mask.
        out.Canvas.CopyMode = TCopyMode::cmSrcPaint;
        out.Canvas.CopyRect(at, credits.Canvas, t);
        screen.Present(out, at);
        out.Canvas.CopyMode = TCopyMode::cmSrcCopy;
        // Only the picture is restored here; the text stays visible until a later present covers
        // it.
        out.Canvas.CopyRect(at, clean.Canvas, at);
    }
}

int BeginStaffRollPart(Screen& screen, const std::vector<std::string>& backgrounds, int part,
                       TRect (&blocks)[kMaxTextBlocks]) {
    TMyGraphic& out = screen.ScreenImage();
    TMyGraphic& clean = screen.WorkImage();
    TMyGraphic& credits = screen.MaskImage();
    char name[16];
    std::snprintf(name, sizeof name, "staff%02d.sga", part);
    credits.LoadFromFile(name);
    const std::size_t index = static_cast<std::size_t>(part - 1);
    out.LoadFromFile(index < backgrounds.size() ? backgrounds[index].c_str() : "");
    // Darkening comes before the copy to clean, so erasing a block brings back the darkened
    // picture.
    BGraphic::DarkenBitmap(out, 64);
    clean.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    clean.Canvas.CopyRect(kWhole, out.Canvas, kWhole);
    screen.Present(out, kWhole);
    return FindTextBlocks(credits, blocks, kMaxTextBlocks);
}

void PlayStaffRoll(Screen& screen, const StaffRollHost& host) {
    host.SetTextMode(false);
    screen.Text.Clear(0);
    TMyGraphic& out = screen.ScreenImage();
    TMyGraphic& clean = screen.WorkImage();
    TMyGraphic& credits = screen.MaskImage();
    for (int part = 1; part <= kStaffRollParts; ++part) {
        TRect blocks[kMaxTextBlocks];
        const int count = BeginStaffRollPart(screen, host.Backgrounds, part, blocks);
        // b is how far below its own place the credits are drawn, starting one screen height down;
        // p is the b of the frame before, and k the number of extra lines a late frame skips.
        int b = 480, p = 481, k = 1;
        bool stopped = false;
        ScreenSteps::StepSchedule schedule;
        for (;;) {
            StaffRollFrame(screen, out, credits, clean, blocks, count, b, p);
            // Events are polled only at multiples of 16, the first frame included. A late step can
            // jump over one, which lengthens the gap between polls.
            if (b % 16 == 0) {
                host.ProcessMessages();
                if (host.StopRequested()) {
                    stopped = true;
                    break;
                }
            }
            // On schedule: sleep what is ahead, and the catch-up step shrinks;
            // late: skip k lines, and the step grows.
            const std::uint32_t elapsed = schedule.Elapsed();
            p = b;
            schedule.Advance(15);
            if (elapsed < schedule.DeadlineMs()) {
                schedule.SleepIfAhead(elapsed);
                if (k > 1) --k;
            } else {
                // With the --b below, a late frame moves k + 1 lines and the deadline moves 15 *
                // (k + 1) ms, so the pace stays 15 ms a line. From b = 300 with k = 1, b becomes
                // 298, the deadline gains 30 ms and k becomes 2.
                b -= k;
                schedule.Advance(static_cast<std::uint32_t>(15 * k));
                ++k;
            }
            --b;
            // The earlier parts scroll a full screen past their place; the last one ends once the
            // credits have come up to it.
            if (part < kStaffRollParts ? b < -480 : b < 0) break;
        }
        if (host.PartEnded) {
            // Both times are made signed first, since an unsigned difference would wrap when the
            // roll is ahead.
            const std::int64_t late =
                static_cast<std::int64_t>(schedule.Elapsed()) - static_cast<std::int64_t>(schedule.DeadlineMs());
            host.PartEnded(part, late);
        }
        // Before the game is cleared, a stop ends only this part and the next one begins.
        if (stopped && host.GameCleared) break;
    }
    out.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    for (int i = 0; i <= 3; ++i) {
        screen.Images[i]->SetSize(kScreenWidth, kScreenHeight);
        screen.Images[i]->ClearLayers();
    }
    Clock::Sleep(1000);
    screen.LoadPage(4, "black.gsa");
    screen.CrossFade(0, 4, 1);
    host.SetTextMode(true);
}
