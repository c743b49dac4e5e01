// SPDX-License-Identifier: GPL-3.0-or-later
// A benchmark program's main window: an application on the virtual clock
// and a TMainForm over a temporary game folder whose script only ends.
//
// A shown window is a real one on Qt's offscreen platform (not headless), so
// its paints draw into the platform's backing store as on a desktop; the
// offscreen desktop is one 1920 x 1080 screen, the size full screen takes.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Thread.h"

struct BenchWindowOptions {
    bool Shown = false;
    // Files added to the folder (given with a trailing "/") before the window exists.
    std::function<void(const std::string&)> Prepare;
};

// Makes the offscreen platform a desktop of one 1920 x 1080 screen; the
// configuration goes into folder.
inline void UseFullHdOffscreenDesktop(const std::string& folder) {
    const std::string config = folder + "offscreen-screens.json";
    if (std::FILE* f = std::fopen(config.c_str(), "wb")) {
        std::fputs("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1080,"
                   " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}\n",
                   f);
        std::fclose(f);
    }
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
}

// CPU time of every thread of the process so far (the toolkit may hand
// work to other threads: their time counts too).
inline double ProcessCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The window at scale n (1, 2), or full screen with the smooth filter (0);
// shown: the window's size as its paint draws it.
inline void UseWindowScale(TMainForm& form, int scale, TBitmap& shown) {
    form.TForm::SetWindowState(TWindowState::wsNormal);
    form.SetSmoothScaling(scale == 0);
    if (scale == 0) form.TForm::SetWindowState(TWindowState::wsMaximized);
    else form.SetScale(scale);
    for (int i = 0; i < 10; ++i) Application->ProcessMessages();
    form.GrabWindow(shown);
}

// The same with the window's size as counters.
inline void UseWindow(TMainForm& form, benchmark::State& state, int scale) {
    TBitmap shown;
    UseWindowScale(form, scale, shown);
    state.counters["window_w"] = shown.Width();
    state.counters["window_h"] = shown.Height();
}

// Back to the normal window at scale 1 with the nearest filter.
inline void UseNormalWindow(TMainForm& form) {
    form.TForm::SetWindowState(TWindowState::wsNormal);
    form.SetSmoothScaling(false);
    form.SetScale(1);
}

// Runs body with form set to the window, then closes it and removes the folder.
// argc and argv are what the toolkit leaves of them.
inline int RunWithWindow(int& argc, char** argv, TMainForm*& form, std::string& folder,
                         const BenchWindowOptions& options, const std::function<void()>& body) {
    char tmpl[] = "/tmp/kador-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    folder = std::string(tmpl) + "/";
    // A shown window is on the offscreen desktop unless the environment
    // asks for a real X server.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (options.Shown && !(platform && std::string(platform) == "xcb")) UseFullHdOffscreenDesktop(folder);
    TApplication app(argc, argv, !options.Shown);
    Clock::UseVirtual(true);
    if (options.Prepare) options.Prepare(folder);
    // The window's own interpreter needs a script to find once it is released.
    std::FILE* f = std::fopen((folder + "maincon.scs").c_str(), "wb");
    if (!f) return 1;
    std::fputs("#END\r\n", f);
    std::fclose(f);
    auto window = std::make_unique<TMainForm>(folder.c_str());
    form = window.get();
    if (options.Shown) {
        window->Show();
        app.ProcessMessages();
    }

    body();

    window->DoDestroy();
    TThread::FinishAll();
    window.reset();
    std::filesystem::remove_all(tmpl);
    return 0;
}

// Runs the registered benchmarks with form set to the window.
inline int RunBenchmarksWithWindow(int argc, char** argv, TMainForm*& form, std::string& folder,
                                   const BenchWindowOptions& options = {}) {
    return RunWithWindow(argc, argv, form, folder, options, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    });
}
