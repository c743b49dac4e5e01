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

// Runs the registered benchmarks with form set to the window.
inline int RunBenchmarksWithWindow(int argc, char** argv, TMainForm*& form, std::string& folder,
                                   const BenchWindowOptions& options = {}) {
    char tmpl[] = "/tmp/kador-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    folder = std::string(tmpl) + "/";
    if (options.Shown) UseFullHdOffscreenDesktop(folder);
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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    window->DoDestroy();
    TThread::FinishAll();
    window.reset();
    std::filesystem::remove_all(tmpl);
    return 0;
}
