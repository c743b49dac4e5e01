// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of typing: one glyph drawn from the open glyph file, one typed
// character with the window's repaint of its cell, and one 30-character
// line printed with skip mode on (no pause), with the main window attached
// so every cell also goes to the screen picture and the window canvas.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "bench/support/BenchWindow.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "text/Glyphs.h"
#include "text/MessageWindow.h"

namespace {

TMainForm* form = nullptr;

// A full glyph file of varied records.
void WriteGlyphFile(const std::string& path) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(Glyphs::kFileBytes));
    std::uint32_t x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 16);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void BM_DrawGlyph(benchmark::State& state) {
    TMessageWindow& w = *form->Text.MessageWindow;
    int index = 0;
    for (auto _ : state) {
        w.DrawGlyph(index, 0);
        index = (index + 977) % Glyphs::kRecordCount;  // a different record each time
        benchmark::DoNotOptimize(w.GlyphCell.Bits());
    }
}

void BM_PrintLine30(benchmark::State& state) {
    TMessageWindow& w = *form->Text.MessageWindow;
    w.CaptureBackground(&form->Screen->ScreenImage());
    w.SetState(2);
    form->Text.Pace.SkipMode = 1;
    // 30 kanji from all over the file.
    std::string line;
    for (int i = 0; i < 30; ++i) {
        unsigned char s1, s2;
        Glyphs::JisToSjis(16 + (i * 7) % 60, 1 + (i * 13) % 94, s1, s2);
        line += static_cast<char>(s1);
        line += static_cast<char>(s2);
    }
    for (auto _ : state) {
        w.LineCount = 1;  // the same line of the page each time: no page clear
        w.PrintLine(line.c_str(), false);
    }
    state.SetItemsProcessed(state.iterations() * 30);
    form->Text.Pace.SkipMode = 0;
}

// One typed character as the reader sees it: the glyph drawn into its cell
// on the screen picture and the window canvas, and the window's repaint of
// that cell (at scale 1 and 2).
void BM_TypeGlyph(benchmark::State& state) {
    TMessageWindow& w = *form->Text.MessageWindow;
    w.CaptureBackground(&form->Screen->ScreenImage());
    w.SetState(2);
    form->SetScale(static_cast<int>(state.range(0)));
    form->Text.Pace.SkipMode = 1;  // no typing pause in the loop
    for (int i = 0; i < 10; ++i) Application->ProcessMessages();
    form->FlushPaint();
    int i = 0;
    timespec t0{}, t1{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
    for (auto _ : state) {
        unsigned char s1, s2;
        Glyphs::JisToSjis(16 + i % 60, 1 + (i * 13) % 94, s1, s2);
        const char text[3] = {static_cast<char>(s1), static_cast<char>(s2), 0};
        w.LineCount = 1;
        w.PrintLine(text, false);
        form->FlushPaint();
        ++i;
    }
    // The toolkit may hand work to other threads: their time counts too.
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
    const double us = static_cast<double>(t1.tv_sec - t0.tv_sec) * 1e6 + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-3;
    state.counters["all_threads_cpu_us"] = us / static_cast<double>(state.iterations());
    form->Text.Pace.SkipMode = 0;
    form->SetScale(1);
}

}  // namespace

BENCHMARK(BM_DrawGlyph);
BENCHMARK(BM_TypeGlyph)->ArgName("scale")->Arg(1)->Arg(2);
BENCHMARK(BM_PrintLine30)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::string folder;
    BenchWindowOptions options;
    options.Shown = true;
    options.Prepare = [](const std::string& f) { WriteGlyphFile(f + "gothic2.dat"); };
    return RunBenchmarksWithWindow(argc, argv, form, folder, options);
}
