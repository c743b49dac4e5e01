// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel work of one step of each transition type on 640 x 480 pictures,
// one full-screen copy to the window, and whole frames: the copy and the
// window's paint, at scales 1 and 2 and full screen. The steps of a
// cross-fade and a mask wipe also run as the program runs them: the pixel
// step into the screen picture, Present and the paint, then the real pause
// between steps (41 ms), after which the caches are cold.
//
// The window is on Qt's offscreen platform unless QT_QPA_PLATFORM says xcb:
// then it is a real X window (xvfb-run -s "-screen 0 1920x1080x24").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "bench/support/BenchWindow.h"
#include "graphics/BGraphic.h"
#include "platform/Application.h"
#include "platform/Bitmap.h"
#include "platform/Thread.h"
#include "screen/ScreenSteps.h"

namespace {

TMainForm* form = nullptr;  // the window the strips and frames are copied to

void FillPattern(TBitmap& b) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width() * 3; ++x) b.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 5 + y);
}

struct Pictures {
    TMyGraphic A, B, D, Mask, Wipe;  // Wipe: a mask dark at the top, light at the bottom
    std::uint8_t Noise[4255];
    Pictures() {
        for (TMyGraphic* p : {&A, &B, &D, &Mask, &Wipe}) p->SetSize(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640 * 3; ++x) {
                A.ScanLine(y)[x] = static_cast<std::uint8_t>(x + y);
                B.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 3 - y);
                Mask.ScanLine(y)[x] = static_cast<std::uint8_t>(x / 8 + y / 2);
                Wipe.ScanLine(y)[x] = static_cast<std::uint8_t>(y * 255 / 479);
            }
        std::uint32_t state = 1;
        for (auto& n : Noise) n = static_cast<std::uint8_t>(ScreenSteps::NextRand(state));
    }
};

Pictures& P() {
    static Pictures pictures;
    return pictures;
}

// One row of a line wipe: a 640 x 1 strip copied to the window canvas.
void BM_LineWipeRow(benchmark::State& state) {
    Pictures& p = P();
    int row = 0;
    for (auto _ : state) {
        form->Canvas().CopyRect(TRect{0, row, 640, row + 1}, p.B.Canvas, TRect{0, row, 640, row + 1});
        row = (row + 1) % 480;
        benchmark::ClobberMemory();
    }
}

void BM_DissolveStep(benchmark::State& state) {
    Pictures& p = P();
    int step = 1;
    for (auto _ : state) {
        ScreenSteps::Dissolve(p.D, p.B, static_cast<int>(state.range(0)), step);
        step = step % 16 + 1;
        benchmark::ClobberMemory();
    }
}

void BM_FadeToColourStep(benchmark::State& state) {
    Pictures& p = P();
    for (auto _ : state) {
        ScreenSteps::BlendToColour(p.D, p.A, 255, 128);
        benchmark::ClobberMemory();
    }
}

void BM_FadeFromNoiseStep(benchmark::State& state) {
    Pictures& p = P();
    std::uint32_t rand = 12345;
    ScreenSteps::NoiseSource noise{p.Noise, 0, &rand};
    for (auto _ : state) {
        ScreenSteps::BlendFromNoise(p.D, noise, p.B, 128);
        benchmark::ClobberMemory();
    }
}

void BM_CrossFadeStep(benchmark::State& state) {
    Pictures& p = P();
    for (auto _ : state) {
        ScreenSteps::Blend(p.D, p.A, p.B, 128);
        benchmark::ClobberMemory();
    }
}

void BM_MaskWipeStep(benchmark::State& state) {
    Pictures& p = P();
    for (auto _ : state) {
        ScreenSteps::MaskBlend(p.D, p.A, p.B, p.Mask, 128);
        benchmark::ClobberMemory();
    }
}

// The frame every pixel step ends with: Present of the whole screen picture
// onto the window canvas, without the paint.

void BM_PresentFullScreen(benchmark::State& state) {
    FillPattern(form->Screen->ScreenImage());
    for (auto _ : state) {
        form->Screen->Present(form->Screen->ScreenImage(), TRect{0, 0, 640, 480});
        benchmark::ClobberMemory();
    }
}

// A real frame: Present of a rectangle and the paint that brings it to the
// window (Qt's offscreen platform paints into its backing store as a desktop
// does; the transfer to a display server is not included).
void Frame(benchmark::State& state, const TRect& r) {
    FillPattern(form->Screen->ScreenImage());
    UseWindow(*form, state, static_cast<int>(state.range(0)));
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        form->Screen->Present(form->Screen->ScreenImage(), r);
        form->FlushPaint();
        benchmark::ClobberMemory();
    }
    // The toolkit may hand work to other threads: their time counts too.
    state.counters["all_threads_cpu_us"] =
        benchmark::Counter((ProcessCpuSeconds() - start) * 1e6 / static_cast<double>(state.iterations()));
    UseNormalWindow(*form);
}

void BM_FrameFullPicture(benchmark::State& state) { Frame(state, TRect{0, 0, 640, 480}); }

// Half screen on the full-HD monitor: the picture at (80, 60) of the
// 800 x 600 canvas, which is scaled to 1440 x 1080 with the smooth filter.
void BM_FrameHalfScreen(benchmark::State& state) {
    FillPattern(form->Screen->ScreenImage());
    form->Displays->ModesKnown = 1;
    form->SetScaleFilter(TScaleFilter::sfSmooth);
    form->Displays->HalfScreen();
    for (int i = 0; i < 10; ++i) Application->ProcessMessages();
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        form->Screen->Present(form->Screen->ScreenImage(), TRect{0, 0, 640, 480});
        form->FlushPaint();
        benchmark::ClobberMemory();
    }
    state.counters["all_threads_cpu_us"] =
        benchmark::Counter((ProcessCpuSeconds() - start) * 1e6 / static_cast<double>(state.iterations()));
    form->Displays->Restore();
    form->SetSmoothScaling(false);
}

// The full-screen item and the way back: each state's window made and its
// first frame painted (the toolkit's part on the offscreen platform; a
// display server adds its own).
void BM_SwitchFullScreenAndBack(benchmark::State& state) {
    FillPattern(form->Screen->ScreenImage());
    form->Displays->ModesKnown = 1;
    form->SetScaleFilter(TScaleFilter::sfSmooth);
    for (auto _ : state) {
        form->Displays->FullScreen();
        Application->ProcessMessages();
        form->FlushPaint();
        form->Displays->Restore();
        Application->ProcessMessages();
        form->FlushPaint();
    }
    form->SetSmoothScaling(false);
}
// Steps of a cross-fade (0), a mask wipe over the patterned mask (1) or a
// mask wipe from the top down (2) at scale 1, 2 or full screen (0): the
// transitions' own code on the real clock, so that each step is followed by
// the real pause (41 ms). The CPU time of every thread during the
// transition, over its 23 steps (its start and end included); the range is
// over the transitions run.
void PacedStep(benchmark::State& state) {
    Pictures& p = P();
    ::Screen& s = *form->Screen;
    UseWindow(*form, state, static_cast<int>(state.range(1)));
    const int kind = static_cast<int>(state.range(0));
    if (kind > 0) std::memcpy(s.MaskImage().Bits(), (kind == 1 ? p.Mask : p.Wipe).Bits(), p.Mask.BitsSize());
    TMyGraphic& screen = s.ScreenImage();
    TMyGraphic& source = *s.Pages[4];
    std::vector<double> steps;
    Clock::UseVirtual(false);
    for (auto _ : state) {
        state.PauseTiming();
        // The window shows A; page 4 holds B under another layer name.
        std::memcpy(screen.Bits(), p.A.Bits(), p.A.BitsSize());
        std::memcpy(source.Bits(), p.B.Bits(), p.B.BitsSize());
        for (TMyGraphic* g : {&screen, &source}) {
            g->ClearLayers();
            g->LayerUsed[0] = 1;
            std::snprintf(g->LayerName[0], sizeof g->LayerName[0], "%s", g == &screen ? "a" : "b");
            g->NeedsRebuild = false;
        }
        s.RepaintWindow();
        form->FlushPaint();
        state.ResumeTiming();
        const double before = ProcessCpuSeconds();
        if (kind == 0) s.CrossFade(0, 4, 0);
        else s.MaskWipe(0, 4, 0);
        steps.push_back((ProcessCpuSeconds() - before) * 1e6 / 23);
    }
    Clock::UseVirtual(true);
    std::sort(steps.begin(), steps.end());
    if (!steps.empty()) {
        state.counters["step_cpu_min_us"] = steps.front();
        state.counters["step_cpu_median_us"] = steps[steps.size() / 2];
        state.counters["step_cpu_max_us"] = steps.back();
    }
    UseNormalWindow(*form);
}
void BM_PacedStep(benchmark::State& state) { PacedStep(state); }

// One 20 x 20 glyph cell of the message window.
void BM_FrameGlyphCell(benchmark::State& state) { Frame(state, TRect{18, 406, 38, 426}); }

}  // namespace

BENCHMARK(BM_LineWipeRow);
BENCHMARK(BM_DissolveStep)->DenseRange(0, 3);
BENCHMARK(BM_FadeToColourStep);
BENCHMARK(BM_FadeFromNoiseStep);
BENCHMARK(BM_CrossFadeStep);
BENCHMARK(BM_MaskWipeStep);
BENCHMARK(BM_PresentFullScreen);
// Argument: the window's scale; 0 is full screen (1920 x 1080, smooth).
BENCHMARK(BM_FrameFullPicture)->ArgName("scale")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameGlyphCell)->ArgName("scale")->Arg(1)->Arg(2)->Arg(0);
BENCHMARK(BM_FrameHalfScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PacedStep)
    ->ArgNames({"kind", "scale"})
    ->ArgsProduct({{0, 1, 2}, {1, 2, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchFullScreenAndBack)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    std::string folder;
    BenchWindowOptions options;
    options.Shown = true;
    return RunBenchmarksWithWindow(argc, argv, form, folder, options);
}
