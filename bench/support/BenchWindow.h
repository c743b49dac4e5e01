// A benchmark program's main window: a headless application on the virtual
// clock and a TMainForm over a temporary game folder whose script only ends.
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

// Runs the registered benchmarks with form set to the window; prepare may
// add files to the folder (given with a trailing "/") before the window exists.
inline int RunBenchmarksWithWindow(int argc, char** argv, TMainForm*& form, std::string& folder,
                                   const std::function<void(const std::string&)>& prepare = {}) {
    TApplication app(argc, argv, true);
    Clock::UseVirtual(true);
    char tmpl[] = "/tmp/kador-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    folder = std::string(tmpl) + "/";
    if (prepare) prepare(folder);
    // The window's own interpreter needs a script to find once it is released.
    std::FILE* f = std::fopen((folder + "maincon.scs").c_str(), "wb");
    if (!f) return 1;
    std::fputs("#END\r\n", f);
    std::fclose(f);
    auto window = std::make_unique<TMainForm>(folder.c_str());
    form = window.get();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    window->DoDestroy();
    TThread::FinishAll();
    window.reset();
    std::filesystem::remove_all(tmpl);
    return 0;
}
