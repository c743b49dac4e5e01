// SPDX-License-Identifier: GPL-3.0-or-later
// The transitions of the effect command: a line wipe, a patterned dissolve,
// fades through white, black or noise, a cross-fade and a mask wipe.
//
// D is the destination page's picture, B the source page's, A the picture
// the window showed when the transition began (captured from the window).
// Every transition starts and ends the same way (BeginTransition,
// EndTransition) and paces its steps on an absolute schedule.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "screen/Screen.h"
#include "screen/ScreenSteps.h"

using ScreenSteps::StepSchedule;

namespace {

constexpr TRect kScreen = kScreenRect;

enum class Kind { LineWipe, Dissolve, ColourFade, CrossFade, MaskWipe };

// The pictures of a running transition.
struct Frames {
    TMyGraphic* D = nullptr;
    TMyGraphic* B = nullptr;
    TBitmap* A = nullptr;  // the window at the start (the fades and the wipe by mask)
    std::unique_ptr<TBitmap> Scratch;
};

// The common start. False when the transition is over before its first step:
// pages out of range, skip mode (a plain copy instead) or D already holding
// B's layers.
bool BeginTransition(Screen& f, Kind kind, Frames& frames) {
    if (!Screen::ValidPage(f.DstPage) || !Screen::ValidPage(f.SrcPage)) return false;
    if (f.Pace.SkipMode) {
        f.CopyPage(f.DstPage, f.SrcPage);
        return false;
    }
    TMyGraphic& d = *f.Pages[f.DstPage];
    TMyGraphic& b = *f.Pages[f.SrcPage];
    if (BGraphic::SameLayers(d, b)) return false;
    b.Rebuild();
    frames.D = &d;
    frames.B = &b;
    const TRect window = f.ToWindowRect(d.ImageRect);
    if (kind == Kind::LineWipe || kind == Kind::Dissolve || kind == Kind::ColourFade) {
        d.Canvas.CopyMode = TCopyMode::cmSrcCopy;
        d.Canvas.CopyRect(d.ImageRect, f.Window.Canvas(), window);
    }
    if (kind == Kind::ColourFade || kind == Kind::CrossFade || kind == Kind::MaskWipe) {
        // The window goes into WorkImage, unless WorkImage is the source or
        // the destination itself (page 5): the copy would then overwrite B,
        // or D would blend from its own last frame, so it goes aside.
        TBitmap* a = &f.WorkImage();
        if (a == &b || a == &d) {
            frames.Scratch = std::make_unique<TBitmap>();
            frames.Scratch->SetSize(kScreenWidth, kScreenHeight);
            a = frames.Scratch.get();
        }
        a->Canvas.CopyMode = TCopyMode::cmSrcCopy;
        a->Canvas.CopyRect(TRect{0, 0, a->Width(), a->Height()}, f.Window.Canvas(), window);
        frames.A = a;
    }
    // A window that is shown arrives drawn on B.
    if ((f.Text.DisplayState & 1) == 0) {
        f.Text.CaptureBackground(&b);
        f.Text.Refresh(0);
    }
    return true;
}

void EndTransition(Screen& f, Kind kind) {
    TMyGraphic& d = *f.Pages[f.DstPage];
    TMyGraphic& b = *f.Pages[f.SrcPage];
    TMyGraphic& screen = f.ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    if (kind == Kind::LineWipe) screen.Canvas.CopyRect(b.ImageRect, b.Canvas, b.ImageRect);
    else screen.Canvas.CopyRect(kScreen, b.Canvas, f.PageRects[f.SrcPage]);

    if (kind == Kind::CrossFade || kind == Kind::MaskWipe) {
        f.Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
        f.Window.Canvas().CopyRect(f.ToWindowRect(kScreen), b.Canvas, f.PageRects[f.SrcPage]);
    } else if (kind == Kind::ColourFade) {
        f.Present(screen, kScreen);
    }

    const bool windowKept = (f.Text.DisplayState & 1) != 0;
    if (kind == Kind::LineWipe) {
        f.Text.SetTarget(&d);
        if (windowKept && f.EffectPause > 0) Clock::Sleep(static_cast<std::uint32_t>(f.EffectPause));
    } else if (windowKept) {
        f.Text.CaptureBackground(&d);
        if (f.EffectPause > 0) Clock::Sleep(static_cast<std::uint32_t>(f.EffectPause));
    } else {
        f.Text.SetTarget(&d);
    }
    BGraphic::CopyLayers(d, b);
}

// The frame of a pixel transition: elapsed time first, then the frame, then
// the sleep when the step is ahead of its deadline.
void ShowPixelStep(Screen& f, TMyGraphic& d, StepSchedule& schedule, std::uint32_t interval,
                   const TRect& changed = kScreen) {
    const std::uint32_t elapsed = schedule.Elapsed();
    schedule.Advance(interval);
    f.Present(d, changed);
    schedule.SleepIfAhead(elapsed);
}

// Whether a step's pixels can be drawn straight onto the window's canvas:
// D and the blend's area are screen-sized, and the screen's place on the
// canvas (window) lies inside a 24-bit canvas.
bool DrawsOntoWindow(Screen& f, const TBitmap& d, const ScreenSteps::PixelArea& area, const TRect& window) {
    const TBitmap& canvas = f.Window.WindowBitmap();
    return d.Width() == kScreenWidth && d.Height() == kScreenHeight && area.Width == kScreenWidth &&
           area.Height == kScreenHeight && canvas.PixelFormat() == TPixelFormat::pf24bit && window.Left >= 0 &&
           window.Top >= 0 && window.Right <= canvas.Width() && window.Bottom <= canvas.Height();
}

// Before the first step drawn onto the canvas. A repaint of the whole window
// pending from before would redraw the canvas from the pictures, where the
// destination page lags behind the steps until the last: it is done first.
void BeginPieceSteps(Screen& f) { f.Window.FlushPaint(); }

// The frame of a step whose pieces (lines of the window's canvas in area)
// are drawn as the window takes them over, paced like ShowPixelStep.
void ShowPieceStep(Screen& f, StepSchedule& schedule, std::uint32_t interval, const TRect& area,
                   const std::vector<TForm::LinePiece>& pieces, TForm::PieceDrawer draw, void* context) {
    const std::uint32_t elapsed = schedule.Elapsed();
    schedule.Advance(interval);
    f.Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
    f.Window.DrawPieces(area, pieces.data(), pieces.size(), draw, context);
    schedule.SleepIfAhead(elapsed);
}

// D := the screen's place on the window's canvas, where the steps of a
// transition drawn onto the canvas left the last one.
void TakeWindow(Screen& f, TMyGraphic& d, const TRect& window) {
    d.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    d.Canvas.CopyRect(kScreen, f.Window.Canvas(), window);
}

// Row offset of step i of a wipe over n rows.
int WipeRow(int mode, int i, int n) {
    switch (mode) {
    case 0:
        if (i % 2 == 1) return i - 1;  // rows 0, 2, 4, ... from the top
        // Rows n - 1, n - 3, ... from the bottom. With an odd n that pass
        // would land on the top pass's even rows; it takes the odd rows
        // instead and ends on the last row, so every row is drawn once.
        if (n % 2 == 0) return n - 1 - i;
        return i == n - 1 ? n - 1 : n - 2 - i;
    case 2:
    case 4:
        return n - 1 - i;
    default:  // 1, 3, and any other mode: top to bottom
        return i;
    }
}

}  // namespace

void Screen::LineWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) {
    DstPage = dst;
    SrcPage = src;
    EffectMode = mode;
    Frames frames;
    if (!BeginTransition(*this, Kind::LineWipe, frames)) return;
    TMyGraphic& d = *frames.D;
    TMyGraphic& b = *frames.B;
    const TRect to = PageRects[DstPage], from = PageRects[SrcPage];
    const int n = to.Height();
    if (n > 0) {
        const std::uint32_t interval = static_cast<std::uint32_t>(1440 / n);
        StepSchedule schedule;
        Window.Canvas().CopyMode = TCopyMode::cmSrcCopy;
        d.Canvas.CopyMode = TCopyMode::cmSrcCopy;
        for (int i = 0; i < n; ++i) {
            const int k = WipeRow(EffectMode, i, n);
            const TRect from1{from.Left, from.Top + k, from.Right, from.Top + k + 1};
            const TRect to1{to.Left, to.Top + k, to.Right, to.Top + k + 1};
            if (PageOnWindow[DstPage]) Window.Canvas().CopyRect(ToWindowRect(to1), b.Canvas, from1);
            else d.Canvas.CopyRect(to1, b.Canvas, from1);
            schedule.Advance(interval);
            schedule.SleepIfAhead(schedule.Elapsed());
        }
    }
    EndTransition(*this, Kind::LineWipe);
}

void Screen::PatternDissolve(std::int32_t dst, std::int32_t src, std::int32_t mode) {
    DstPage = dst;
    SrcPage = src;
    EffectMode = mode;
    if (!Screen::ValidPage(DstPage) || !Screen::ValidPage(SrcPage)) return;
    // A mode outside the four matrices is stored back as 1.
    if (EffectMode > 3 || EffectMode < 0) EffectMode = 1;
    Frames frames;
    if (!BeginTransition(*this, Kind::Dissolve, frames)) return;
    TMyGraphic& d = *frames.D;
    TMyGraphic& b = *frames.B;
    StepSchedule schedule;
    for (int s = 1; s <= 16; ++s) {
        ScreenSteps::Dissolve(d, b, EffectMode, s);
        const std::uint32_t elapsed = schedule.Elapsed();
        schedule.Advance(62);
        if (elapsed < schedule.DeadlineMs()) {
            Present(d, kScreen);
            schedule.SleepIfAhead(elapsed);
        } else if (s % 2 == 0) {
            // Late: only every other step reaches the window.
            Present(d, kScreen);
        }
    }
    EndTransition(*this, Kind::Dissolve);
}

void Screen::ColourFade(std::int32_t dst, std::int32_t src, std::int32_t mode) {
    DstPage = dst;
    SrcPage = src;
    EffectMode = mode;
    Frames frames;
    if (!BeginTransition(*this, Kind::ColourFade, frames)) return;
    TMyGraphic& d = *frames.D;
    TMyGraphic& b = *frames.B;
    TBitmap& a = *frames.A;
    const bool noisy = EffectMode != 0 && EffectMode != 1;
    const int colour = EffectMode == 0 ? 255 : 0;
    ScreenSteps::NoiseSource noise{NoiseBytes, 0, &RandState};
    StepSchedule schedule;
    for (int k = 1; k <= 12; ++k) {
        const int w = (255 * k + 6) / 12;
        if (noisy) ScreenSteps::BlendToNoise(d, a, noise, w);
        else ScreenSteps::BlendToColour(d, a, colour, w);
        ShowPixelStep(*this, d, schedule, 62);
    }
    schedule.Restart();
    for (int k = 1; k <= 12; ++k) {
        const int w = (255 * k + 6) / 12;
        if (noisy) ScreenSteps::BlendFromNoise(d, noise, b, w);
        else ScreenSteps::BlendFromColour(d, colour, b, w);
        ShowPixelStep(*this, d, schedule, 62);
    }
    EndTransition(*this, Kind::ColourFade);
}

void Screen::CrossFade(std::int32_t dst, std::int32_t src, std::int32_t mode) {
    DstPage = dst;
    SrcPage = src;
    EffectMode = mode;
    Frames frames;
    if (!BeginTransition(*this, Kind::CrossFade, frames)) return;
    TMyGraphic& d = *frames.D;
    TMyGraphic& b = *frames.B;
    TBitmap& a = *frames.A;
    const std::int64_t length = std::max<std::int64_t>(8 * std::int64_t{EffectMode}, 1000);
    const std::uint32_t interval = static_cast<std::uint32_t>(std::min<std::int64_t>(length / 24, UINT32_MAX));
    StepSchedule schedule;
    const TRect window = ToWindowRect(kScreen);
    if (!DrawsOntoWindow(*this, d, ScreenSteps::CommonArea({&d, &a, &b}), window)) {
        for (int k = 1; k <= 23; ++k) {
            ScreenSteps::Blend(d, a, b, (255 * k + 12) / 24);
            ShowPixelStep(*this, d, schedule, interval);
        }
        EndTransition(*this, Kind::CrossFade);
        return;
    }
    // A screen-sized fade blends each line onto the window's canvas as the
    // window takes it over: one pass over the pictures a step instead of a
    // blend, a copy and the window's own pass. D gets the last step.
    std::vector<TForm::LinePiece> pieces;
    // From the bottom line up, as the pictures lie in memory.
    for (int y = window.Bottom - 1; y >= window.Top; --y) pieces.push_back(TForm::LinePiece{y, window.Left, window.Right});
    struct Piece {
        const TBitmap& A;
        const TMyGraphic& B;
        TBitmap& Canvas;
        TRect Window;
        int Weight = 0;
    } step{a, b, Window.WindowBitmap(), window};
    const auto draw = [](void* context, const TForm::LinePiece& piece) {
        const auto& s = *static_cast<const Piece*>(context);
        ScreenSteps::BlendPiece(s.A, s.B, s.Weight, s.Canvas, s.Window.Left, s.Window.Top, piece);
    };
    BeginPieceSteps(*this);
    for (int k = 1; k <= 23; ++k) {
        step.Weight = (255 * k + 12) / 24;
        ShowPieceStep(*this, schedule, interval, window, pieces, draw, &step);
    }
    TakeWindow(*this, d, window);
    EndTransition(*this, Kind::CrossFade);
}

void Screen::MaskWipe(std::int32_t dst, std::int32_t src, std::int32_t mode) {
    DstPage = dst;
    SrcPage = src;
    EffectMode = mode;
    Frames frames;
    if (!BeginTransition(*this, Kind::MaskWipe, frames)) return;
    // Modes 1 to 6 bring their mask picture; any other mode uses MaskImage as it is.
    if (EffectMode >= 1 && EffectMode <= 6) {
        char name[16];
        std::snprintf(name, sizeof name, "mask%d.gsa", static_cast<int>(EffectMode));
        MaskImage().LoadFromFile(name);
    }
    TMyGraphic& d = *frames.D;
    TMyGraphic& b = *frames.B;
    TBitmap& a = *frames.A;
    TMyGraphic& mask = MaskImage();
    StepSchedule schedule;
    if (&d == &mask) {
        // The destination is the mask itself: each step weighs every pixel
        // by what the step before left there.
        for (int k = 1; k <= 23; ++k) {
            ScreenSteps::MaskBlend(d, a, b, mask, (255 * k + 12) / 24);
            ShowPixelStep(*this, d, schedule, 41);
        }
        EndTransition(*this, Kind::MaskWipe);
        return;
    }
    // The first step blends every pixel, each later one only the blocks of
    // pixels its level can change; the others keep what the step before
    // left on the picture (or on the window). A screen-sized wipe blends
    // straight onto the window's canvas instead of the picture, which gets
    // the last step, and the window repaints only the area blended.
    // Every step is still one frame: one that changes nothing presents the
    // picture's top line again (the window shows what it showed), or the
    // whole picture when the pictures are not screen-sized.
    const ScreenSteps::MaskWipePlan plan(d, a, b, mask);
    const TRect window = ToWindowRect(kScreen);
    TBitmap& canvas = Window.WindowBitmap();
    const bool screenSized = d.Width() == kScreenWidth && d.Height() == kScreenHeight &&
                             plan.Area().Width == kScreenWidth && plan.Area().Height == kScreenHeight;
    const bool intoWindow = DrawsOntoWindow(*this, d, plan.Area(), window);
    std::vector<TForm::LinePiece> pieces;
    // What drawing a piece of a step takes.
    struct Piece {
        const ScreenSteps::MaskWipePlan& Plan;
        const TBitmap& A;
        const TMyGraphic& B;
        TBitmap& Canvas;
        TRect Window;
        int Level = 0;
    } step{plan, a, b, canvas, window};
    const auto draw = [](void* context, const TForm::LinePiece& piece) {
        const auto& s = *static_cast<const Piece*>(context);
        s.Plan.DrawPiece(s.A, s.B, s.Level, s.Canvas, s.Window.Left, s.Window.Top, piece);
    };
    const std::vector<TForm::LinePiece> topLine{TForm::LinePiece{window.Top, window.Left, window.Right}};
    const auto keep = [](void*, const TForm::LinePiece&) {};
    int before = -1;
    if (intoWindow) BeginPieceSteps(*this);
    for (int k = 1; k <= 23; ++k) {
        const int v = (255 * k + 12) / 24;
        if (!intoWindow) {
            const TRect changed = plan.Step(d, a, b, before, v);
            before = v;
            const bool empty = changed.Left >= changed.Right || changed.Top >= changed.Bottom;
            if (!screenSized) ShowPixelStep(*this, d, schedule, 41);
            else ShowPixelStep(*this, d, schedule, 41, empty ? TRect{0, 0, kScreenWidth, 1} : changed);
            continue;
        }
        pieces.clear();
        const TRect changed = plan.Pieces(before, v, window.Left, window.Top, pieces);
        before = v;
        if (changed.Left >= changed.Right || changed.Top >= changed.Bottom) {
            ShowPieceStep(*this, schedule, 41, ToWindowRect(TRect{0, 0, kScreenWidth, 1}), topLine, keep, nullptr);
            continue;
        }
        // The pieces are blended onto the canvas as the window takes them
        // over; scattered levels change a scattered part of the area, and
        // the window brings only that part over.
        step.Level = v;
        ShowPieceStep(*this, schedule, 41, ToWindowRect(changed), pieces, draw, &step);
    }
    if (intoWindow) TakeWindow(*this, d, window);
    EndTransition(*this, Kind::MaskWipe);
}
