// The cost of typing: one glyph drawn from the open glyph file, and one
// 30-character line printed with skip mode on (no pause), with the main
// window attached so every cell also goes to the screen picture and the
// window canvas.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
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
    TMessageWindow& w = *form->MessageWindow;
    int index = 0;
    for (auto _ : state) {
        w.DrawGlyph(index, 0);
        index = (index + 977) % Glyphs::kRecordCount;  // a different record each time
        benchmark::DoNotOptimize(w.GlyphCell.Bits());
    }
}

void BM_PrintLine30(benchmark::State& state) {
    TMessageWindow& w = *form->MessageWindow;
    w.CaptureBackground(&form->ScreenImage());
    w.SetState(2);
    form->Pace.SkipMode = 1;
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
    form->Pace.SkipMode = 0;
}

}  // namespace

BENCHMARK(BM_DrawGlyph);
BENCHMARK(BM_PrintLine30)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::string folder;
    return RunBenchmarksWithWindow(argc, argv, form, folder,
                                   [](const std::string& f) { WriteGlyphFile(f + "gothic2.dat"); });
}
