// The pixel work of one step of each transition type on 640 x 480 pictures,
// and one full-screen copy to the window.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "app/MainForm.h"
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
    TMyGraphic A, B, D, Mask;
    std::uint8_t Noise[4255];
    Pictures() {
        for (TMyGraphic* p : {&A, &B, &D, &Mask}) p->SetSize(640, 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640 * 3; ++x) {
                A.ScanLine(y)[x] = static_cast<std::uint8_t>(x + y);
                B.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 3 - y);
                Mask.ScanLine(y)[x] = static_cast<std::uint8_t>(x / 8 + y / 2);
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
// onto the real window canvas.

void BM_PresentFullScreen(benchmark::State& state) {
    FillPattern(form->ScreenImage());
    for (auto _ : state) {
        form->Present(form->ScreenImage(), TRect{0, 0, 640, 480});
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_LineWipeRow);
BENCHMARK(BM_DissolveStep)->DenseRange(0, 3);
BENCHMARK(BM_FadeToColourStep);
BENCHMARK(BM_FadeFromNoiseStep);
BENCHMARK(BM_CrossFadeStep);
BENCHMARK(BM_MaskWipeStep);
BENCHMARK(BM_PresentFullScreen);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TApplication app(argc, argv, true);
    char folder[] = "/tmp/kador-screen-bench-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    form = new TMainForm((std::string(folder) + "/").c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    form->DoDestroy();
    TThread::FinishAll();
    delete form;
    ::rmdir(folder);
    return 0;
}
