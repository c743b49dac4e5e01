// SPDX-License-Identifier: GPL-3.0-or-later
// The system screens on a shown window with the demo's pictures: a click on
// a title-menu button until the next button screen is on the window, one
// page of the gallery drawn, one frame of the staff roll's scroll. Each
// counts the CPU time of all threads and the window pixels its paints drew.
//
// screens_bench --lateness[=SCALE] plays the whole staff roll on the real
// clock instead (about two minutes) and prints, for each part, how far the
// roll is behind its schedule of 15 ms a line when the part ends. SCALE: the
// window's scale, 1 (the default) or 2, or 0 for full screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "bench/support/BenchWindow.h"
#include "graphics/BGraphic.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "screens/ButtonScreens.h"
#include "screens/Extras.h"
#include "screens/Scenes.h"

namespace fs = std::filesystem;

namespace {

TMainForm* form = nullptr;
std::string gameFolder;  // the bench game: the demo's pictures, seen list and glyphs
const TRect kWhole{0, 0, kScreenWidth, kScreenHeight};

// The window area its paints drew while this lives, in window pixels.
class PaintTally {
public:
    PaintTally() { form->SetRepaintLog(&Log); }
    ~PaintTally() { form->SetRepaintLog(nullptr); }
    PaintTally(const PaintTally&) = delete;
    PaintTally& operator=(const PaintTally&) = delete;
    // Adds what was painted since the last call.
    void Take() {
        for (const TRect& r : Log.Painted) Pixels += static_cast<double>(r.Width()) * static_cast<double>(r.Height());
        Log.Painted.clear();
        Log.Requested.clear();
    }
    double Pixels = 0;

private:
    TForm::RepaintLog Log;
};

// Runs step once an iteration on the window at the scale of the benchmark's
// argument. Counters: CPU time of all threads (the toolkit may hand work to
// others) and the window pixels painted, each per iteration. A step that
// never got the window painted is an error, not a figure.
template <class Step>
void MeasureWithPaint(benchmark::State& state, Step step) {
    UseWindow(*form, state, static_cast<int>(state.range(0)));
    PaintTally paints;
    const double start = ProcessCpuSeconds();
    for (auto _ : state) {
        step();
        paints.Take();
        benchmark::ClobberMemory();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["all_threads_cpu_us"] = benchmark::Counter((ProcessCpuSeconds() - start) * 1e6 / n);
    state.counters["painted_px"] = benchmark::Counter(paints.Pixels / n);
    if (paints.Pixels == 0) state.SkipWithError("the window was never painted");
    UseNormalWindow(*form);
}

// From the click on the title menu's start button to the game-start menu on
// the window, the click's sound left out: what RunButtonScreen does after
// the click, ShowTitleMenu's wait for the release, the next RunButtonScreen
// and its ButtonMenu up to the wait for the pointer, whose first pass over
// the window's events paints the window.
// A picture onto the screen picture and shown, as the system screens copy.
void CopyToScreen(TMyGraphic& picture, const TRect& r) {
    TMyGraphic& screen = form->Screen->ScreenImage();
    screen.Canvas.CopyMode = TCopyMode::cmSrcCopy;
    screen.Canvas.CopyRect(r, picture.Canvas, r);
    form->Screen->Present(screen, r);
}

void BM_ButtonScreenAppears(benchmark::State& state) {
    TMyGraphic& plain = *form->Screen->Images[1];
    TMyGraphic& lit = *form->Screen->Images[2];
    const ButtonScreen& next = kGameStartButtons;
    form->Screen->SystemScreenActive = 1;
    plain.LoadFromFile(kTitleButtons.Plain);
    lit.LoadFromFile(kTitleButtons.Highlighted);
    CopyToScreen(plain, kWhole);
    form->Mouse.LeftDown = 0;
    MeasureWithPaint(state, [&] {
        plain.ClearLayers();
        lit.ClearLayers();
        form->Screen->SystemScreenActive = 0;
        form->WaitLeftButtonUp();
        form->Screen->SystemScreenActive = 1;
        plain.LoadFromFile(next.Plain);
        lit.LoadFromFile(next.Highlighted);
        ButtonRect rects[ButtonScreen::kMaxButtons];
        std::memcpy(rects, next.Rects, sizeof rects);
        benchmark::DoNotOptimize(rects);
        form->Mouse.LeftDown = 0;
        CopyToScreen(plain, kWhole);
        form->WaitLeftButtonUp();
        Application->ProcessMessages();
    });
    plain.ClearLayers();
    lit.ClearLayers();
    form->Screen->SystemScreenActive = 0;
}

// The gallery's first page as a turn of the page draws it, with every
// picture the demo has seen (as after a whole play-through): the pictures
// ShowGallery loads, then DrawGalleryPage and the paint of the next pass
// over the window's events.
void BM_GalleryPageRedraw(benchmark::State& state) {
    const std::vector<std::string> names = GalleryTable(form->GameFolder, 0);
    const int count = kGallerySetSize[0];
    for (const std::string& name : names)
        if (fs::exists(std::string(form->GameFolder) + "Graphics/" + name)) BGraphic::MarkSeen(name.c_str());
    auto& images = form->Screen->Images;
    images[1]->LoadFromFile("cgmode1.sga");
    images[2]->LoadFromFile("cgmode2.sga");
    images[3]->Fill(0);
    images[3]->LoadFromFile(ThumbnailSheet(0));
    images[4]->LoadFromFile("gray.sga");
    form->Screen->SystemScreenActive = 1;
    int seen = 0;
    for (int c = 0; c < kGalleryCells && c < count; ++c)
        seen += BGraphic::IsSeen(names[static_cast<std::size_t>(c)].c_str());
    ScreenContext context{*form, *form->Screen, form->Text, form->Audio, *form, form->GameFolder, form->SaveFolder};
    GalleryScreen gallery(context, 0);
    MeasureWithPaint(state, [&] {
        gallery.DrawPage(names, count, 0);
        Application->ProcessMessages();
    });
    state.counters["thumbnails"] = seen;
    state.counters["placeholders"] = kGalleryCells - seen;
    for (int i = 1; i <= 4; ++i) images[i]->ClearLayers();
    form->Screen->SystemScreenActive = 0;
}

// Frames of the staff roll's first part, one an iteration: the lines on
// which its credits are on the screen, the credits moving up a line each as
// on schedule, from where they come in at the bottom to where they leave at
// the top, and again. StaffRollFrame, then the paint of what it changed,
// which on the real clock the frame's sleep does.
void BM_StaffRollFrame(benchmark::State& state) {
    ::Screen& screen = *form->Screen;
    TMyGraphic& out = screen.ScreenImage();
    TMyGraphic& clean = screen.WorkImage();
    TMyGraphic& credits = screen.MaskImage();
    // The first part's set-up.
    TRect blocks[kMaxTextBlocks];
    const int count = BeginStaffRollPart(screen, StaffRollBackgrounds(form->GameFolder), 1, blocks);
    if (count == 0) {
        state.SkipWithError("the credits picture has no text");
        return;
    }
    // b: how far the blocks are below their place on the credits picture.
    int top = kScreenHeight, bottom = 0;
    for (int i = 0; i < count; ++i) {
        top = std::min(top, blocks[i].Top);
        bottom = std::max(bottom, blocks[i].Bottom);
    }
    const int first = kScreenHeight - 1 - top, last = -bottom;
    int b = first, p = first + 1;
    form->Screen->SystemScreenActive = 1;
    MeasureWithPaint(state, [&] {
        StaffRollFrame(screen, out, credits, clean, blocks, count, b, p);
        form->FlushPaint();
        p = b;
        if (--b < last) {
            b = first;
            p = first + 1;
        }
    });
    state.counters["blocks"] = count;
    state.counters["lines"] = first - last + 1;
    form->Screen->SystemScreenActive = 0;
}

// The whole staff roll on the real clock, with TMainForm::PlayStaffRoll's
// host and a report at the end of each part.
int StaffRollLateness(int scale) {
    TBitmap shown;
    UseWindowScale(*form, scale, shown);
    std::printf("staff roll on the real clock, window %d x %d (scale %d)\n", shown.Width(), shown.Height(), scale);
    Clock::UseVirtual(false);
    StaffRollHost host;
    host.SetTextMode = [](bool on) { form->Text.SetTextMode(on); };
    host.ProcessMessages = [] {
        form->PointerWait = 1;
        Application->ProcessMessages();
        form->PointerWait = 0;
    };
    host.StopRequested = [] { return form->Mouse.LeftDown || form->Mouse.QuitRequested || Application->Terminated(); };
    host.GameCleared = false;
    host.Backgrounds = StaffRollBackgrounds(form->GameFolder);
    std::int64_t worst = std::numeric_limits<std::int64_t>::min();
    int parts = 0;
    const auto begin = std::chrono::steady_clock::now();
    auto partStart = begin;
    host.PartEnded = [&](int part, std::int64_t lateMs) {
        const auto now = std::chrono::steady_clock::now();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(now - partStart).count();
        std::printf("part %d: %+lld ms behind its schedule at its end (the part took %lld ms)\n", part,
                    static_cast<long long>(lateMs), static_cast<long long>(took));
        std::fflush(stdout);
        partStart = now;
        worst = std::max(worst, lateMs);
        ++parts;
    };
    const double cpuStart = ProcessCpuSeconds();
    form->Screen->SystemScreenActive = 1;
    ::PlayStaffRoll(*form->Screen, host);
    form->Screen->SystemScreenActive = 0;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const double cpu = ProcessCpuSeconds() - cpuStart;
    Clock::UseVirtual(true);
    UseNormalWindow(*form);
    if (parts != kStaffRollParts) {
        std::printf("the roll ended after %d of its %d parts\n", parts, kStaffRollParts);
        return 1;
    }
    std::printf("worst: %+lld ms at a part's end (one frame is 15 ms); the roll took %.1f s, CPU %.1f %% of a core\n",
                static_cast<long long>(worst), seconds, 100.0 * cpu / seconds);
    return 0;
}

// The demo's pictures, seen list and glyphs into the bench game folder.
bool CopyDemo(const std::string& folder) {
    const fs::path demo = KADOR_DEMO_DIR;
    std::error_code error;
    fs::copy(demo / "Graphics", fs::path(folder) / "Graphics", fs::copy_options::recursive, error);
    for (const char* name : {"prof.dat", "gothic2.dat"})
        if (!error) fs::copy_file(demo / name, fs::path(folder) / name, error);
    if (error) {
        std::fprintf(stderr, "screens_bench: cannot copy the demo from %s (build the demo first): %s\n",
                     demo.c_str(), error.message().c_str());
        return false;
    }
    // A missing picture would open a message box and wait.
    std::vector<std::string> needed = {kTitleButtons.Plain, kTitleButtons.Highlighted, kGameStartButtons.Plain,
                                       kGameStartButtons.Highlighted, "cgmode1.sga", "cgmode2.sga", "gray.sga",
                                       ThumbnailSheet(0), "black.gsa"};
    for (int part = 1; part <= kStaffRollParts; ++part) {
        char name[16];
        std::snprintf(name, sizeof name, "staff%02d.sga", part);
        needed.emplace_back(name);
    }
    for (const std::string& name : StaffRollBackgrounds(folder.c_str())) needed.push_back(name);
    for (const std::string& name : needed)
        if (!fs::exists(fs::path(folder) / "Graphics" / name)) {
            std::fprintf(stderr, "screens_bench: the demo has no Graphics/%s\n", name.c_str());
            return false;
        }
    return true;
}

}  // namespace

BENCHMARK(BM_ButtonScreenAppears)->ArgName("scale")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GalleryPageRedraw)->ArgName("scale")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StaffRollFrame)->ArgName("scale")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    int lateness = -1;  // the window scale of the staff roll on the real clock; -1: the benchmarks
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lateness") == 0) lateness = 1;
        else if (std::strncmp(argv[i], "--lateness=", 11) == 0) lateness = std::atoi(argv[i] + 11);
        else continue;
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        --i;
    }
    if (lateness > 2) {
        std::fprintf(stderr, "screens_bench: --lateness=SCALE takes 0 (full screen), 1 or 2\n");
        return 2;
    }
    bool copied = false;
    int result = 0;
    BenchWindowOptions options;
    options.Shown = true;
    options.Prepare = [&](const std::string& folder) { copied = CopyDemo(folder); };
    const int status = RunWithWindow(argc, argv, form, gameFolder, options, [&] {
        if (!copied) {
            result = 2;
            return;
        }
        if (lateness >= 0) {
            result = StaffRollLateness(lateness);
            return;
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
    return status != 0 ? status : result;
}
