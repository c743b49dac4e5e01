// SPDX-License-Identifier: GPL-3.0-or-later
// The scroll command: a picture larger than its area moves through it.
//
// The content of the area on the window moves by one row (or column) per
// step while the picture advances by |step| rows, so a step above 1 shows the
// picture compressed along the axis while it moves; the final view is copied
// uncompressed. Skip mode, the message window and the layer lists are not
// looked at.
#include "screen/Screen.h"
#include "screen/ScreenSteps.h"

using ScreenSteps::CopyWithin;
using ScreenSteps::StepSchedule;

void Screen::ScrollPicture(std::int32_t dstPage, std::int32_t srcPage, std::int32_t axis, std::int32_t step,
                           const TRect& scrollArea) {
    DstPage = dstPage;
    SrcPage = srcPage;
    if (!ValidPage(DstPage) || !ValidPage(SrcPage)) return;
    TMyGraphic& dst = *Pages[DstPage];
    TMyGraphic& src = *Pages[SrcPage];
    src.Rebuild();

    const TRect area = scrollArea.Left == -1 ? kScreenRect
                                             : ScreenSteps::ClampRect(scrollArea.Left, scrollArea.Top,
                                                                      scrollArea.Right, scrollArea.Bottom);
    const int L = area.Left, T = area.Top, R = area.Right, B = area.Bottom;
    const int aw = R - L, ah = B - T;
    const int W = src.ImageRect.Width(), H = src.ImageRect.Height();
    const bool vertical = axis == 0;
    const int s = step;
    TCanvas& window = Window.Canvas();
    window.CopyMode = TCopyMode::cmSrcCopy;

    // The first view: the start of the picture along the axis for a
    // positive step (and a step of 0, which does not move), its end for a
    // negative one.
    const TRect first = vertical ? (s >= 0 ? TRect{0, 0, aw, ah} : TRect{0, H - ah, aw, H})
                                 : (s >= 0 ? TRect{0, 0, aw, ah} : TRect{W - aw, 0, W, ah});
    window.CopyRect(ToWindowRect(area), src.Canvas, first);

    TRect last = first;
    if (s != 0 && aw > 0 && ah > 0) {
        StepSchedule schedule;
        if (vertical) {
            for (std::int64_t row = s > 0 ? ah : std::int64_t{H} - ah - 1; s > 0 ? row < H : row >= 0; row += s) {
                const TRect line = s > 0 ? TRect{L, B - 1, R, B} : TRect{L, T, R, T + 1};
                if (s > 0) CopyWithin(window, ToWindowRect(TRect{L, T, R, B - 1}), ToWindowRect(TRect{L, T + 1, R, B}));
                else CopyWithin(window, ToWindowRect(TRect{L, T + 1, R, B}), ToWindowRect(TRect{L, T, R, B - 1}));
                window.CopyRect(ToWindowRect(line), src.Canvas, TRect{0, static_cast<int>(row), aw, static_cast<int>(row) + 1});
                schedule.Advance(14);
                schedule.SleepIfAhead(schedule.Elapsed());
            }
            last = s > 0 ? TRect{0, H - ah, aw, H} : TRect{0, 0, aw, ah};
        } else {
            for (std::int64_t column = s > 0 ? aw : std::int64_t{W} - aw - 1; s > 0 ? column < W : column >= 0; column += s) {
                const TRect edge = s > 0 ? TRect{R - 1, T, R, B} : TRect{L, T, L + 1, B};
                if (s > 0) CopyWithin(window, ToWindowRect(TRect{L, T, R - 1, B}), ToWindowRect(TRect{L + 1, T, R, B}));
                else CopyWithin(window, ToWindowRect(TRect{L + 1, T, R, B}), ToWindowRect(TRect{L, T, R - 1, B}));
                window.CopyRect(ToWindowRect(edge), src.Canvas, TRect{static_cast<int>(column), 0, static_cast<int>(column) + 1, ah});
                schedule.Advance(14);
                schedule.SleepIfAhead(schedule.Elapsed());
            }
            last = s > 0 ? TRect{W - aw, 0, W, ah} : TRect{0, 0, aw, ah};
        }
    }

    // The final view, into the destination and into the source picture's
    // own area, so the source page shows where the scroll ended.
    dst.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    if (&dst == &src) {
        CopyWithin(src.Canvas, area, last);
    } else {
        dst.Canvas.CopyRect(area, src.Canvas, last);
        CopyWithin(src.Canvas, area, last);
    }
}
