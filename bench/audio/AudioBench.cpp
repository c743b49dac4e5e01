// SPDX-License-Identifier: GPL-3.0-or-later
// The music's costs on SDL's dummy output, which plays in real time: the time
// from play to the first sound of the first piece (the soundfont still to
// load) and the memory while it plays, the CPU a MIDI piece takes, the time
// from play to the first sound of a second piece, and a 2-second fade on the
// real clock against its 1980 ms schedule. render_thread_read_kb is what the
// synthesizer's render thread read from files: samples it had to load itself
// (none is due).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "bench/support/BenchWindow.h"
#include "platform/MediaPlayer.h"

namespace {

TMainForm* form = nullptr;
std::string folder;
using Steady = std::chrono::steady_clock;

std::atomic<bool> heard{false};
void Listen(const std::int16_t* samples, int frames) {
    for (int i = 0; i < frames * 2; ++i)
        if (samples[i] > 300 || samples[i] < -300) {
            heard = true;
            return;
        }
}

double CpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Play(const char* name) {
    form->Audio.MusicCommand(0, name, 0);
    form->Audio.MusicCommand(1, "", 0);
}

// The process's resident memory in kB.
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// From MusicCommand 1 of the process's first piece to its first audible
// sample, and the resident memory before it and after a second of it. Runs
// once: only the first piece finds no synthesizer (run the program again for
// more samples).
void BM_FirstPieceFirstSound(benchmark::State& state) {
    SetOutputTap(Listen);
    for (auto _ : state) {
        const long before = ResidentKb();
        heard = false;
        const auto start = Steady::now();
        Play("search.mid");
        while (!heard && Steady::now() - start < std::chrono::seconds(5))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
        state.SetIterationTime(elapsed);
        state.counters["first_sound_ms"] = elapsed * 1000;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["rss_kb_before"] = static_cast<double>(before);
        state.counters["rss_kb_playing"] = static_cast<double>(ResidentKb());
        state.counters["render_thread_read_kb"] = static_cast<double>(RenderThreadBytesRead()) / 1024;
        form->Audio.MusicCommand(2, "", 0);
    }
    SetOutputTap(nullptr);
}
BENCHMARK(BM_FirstPieceFirstSound)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// CPU of the whole process while a piece plays for two seconds (the GUI
// thread sleeps: it is the audio thread's rendering).
void BM_MidiPieceCpu(benchmark::State& state) {
    double percent = 0;
    for (auto _ : state) {
        Play("search.mid");
        const double cpu = CpuSeconds();
        const auto start = Steady::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(Steady::now() - start).count();
        percent = 100.0 * (CpuSeconds() - cpu) / wall;
        form->Audio.MusicCommand(2, "", 0);
        state.SetIterationTime(wall);
    }
    state.counters["cpu_percent_of_a_core"] = percent;
}
BENCHMARK(BM_MidiPieceCpu)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// From MusicCommand 1 of a second piece to its first audible sample.
void BM_SecondPieceFirstSound(benchmark::State& state) {
    Play("search.mid");  // the first piece: the soundfont is loaded
    form->Audio.MusicCommand(2, "", 0);
    SetOutputTap(Listen);
    for (auto _ : state) {
        form->Audio.MusicCommand(0, "sea.mid", 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        heard = false;
        const auto start = Steady::now();
        form->Audio.MusicCommand(1, "", 0);
        while (!heard && Steady::now() - start < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(std::chrono::duration<double>(Steady::now() - start).count());
        form->Audio.MusicCommand(2, "", 0);
    }
    state.counters["render_thread_read_kb"] = static_cast<double>(RenderThreadBytesRead()) / 1024;
    SetOutputTap(nullptr);
}
BENCHMARK(BM_SecondPieceFirstSound)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// "music off 2" on the real clock: its last level is due at 1960 ms, the
// stop at 1980 ms (then the stop's own 50 ms wait).
void BM_TwoSecondFade(benchmark::State& state) {
    Clock::UseVirtual(false);
    double lastLevel = 0, stopAt = 0;
    for (auto _ : state) {
        Play("search.mid");
        Steady::time_point start, last;
        int levels = 0;
        form->Audio.OnLevelSet = [&](std::int32_t, std::uint32_t) {
            if (levels++ == 99) last = Steady::now();
        };
        start = Steady::now();
        form->Audio.MusicCommand(2, "", 2);
        const auto end = Steady::now();
        form->Audio.OnLevelSet = nullptr;
        form->Audio.RestoreVolumeNow();
        lastLevel = std::chrono::duration<double, std::milli>(last - start).count();
        stopAt = std::chrono::duration<double, std::milli>(end - start).count() - 50;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["last_level_ms"] = lastLevel;
    state.counters["fade_end_ms"] = stopAt;
    Clock::UseVirtual(true);
}
BENCHMARK(BM_TwoSecondFade)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    BenchWindowOptions options;
    options.Prepare = [](const std::string& dir) {
        std::filesystem::copy(std::filesystem::path(KADOR_DEMO_DIR) / "music", dir + "music",
                              std::filesystem::copy_options::recursive);
        AudioSettings settings;
        settings.GameFolder = dir;
        settings.Headless = true;
        ConfigureAudio(settings);
    };
    return RunBenchmarksWithWindow(argc, argv, form, folder, options);
}
