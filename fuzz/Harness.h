// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a private folder for the files a target
// writes, and an interpreter that runs on the calling thread over a game
// folder, handing its operations to a recording host that never waits:
// page waits are skipped, every choice and click region is answered at once,
// and a budget of statements, pages and choices ends any loop.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "interp/Scenario.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/interp/RecordingHost.h"

namespace fuzzing {

// A fresh folder with a trailing "/" for the target's files, in memory when
// the system has /dev/shm (the writers flush every file to its disk); the
// folder lives as long as the process.
inline std::string MakeFolder(const char* name) {
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string tmpl = std::string(base) + "/kador-fuzz-" + name + "-XXXXXX";
        if (::mkdtemp(tmpl.data())) return tmpl + "/";
    }
    return "/tmp/";
}

inline bool WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// Ends the interpreter after a fixed number of pages, choices and statements.
class BudgetHost : public RecordingHost {
public:
    Scenario* S = nullptr;
    int Budget = 64;
    void ShowText(const char* text) override {
        Spend();
        RecordingHost::ShowText(text);
    }
    void LoadClickMap(const char* file) override {
        RecordingHost::LoadClickMap(file);
        Reader.ClickedRegion = 1;
    }
    void Spend() {
        Calls.clear();
        if (--Budget <= 0 && S) S->Terminate();
    }
};

// A scenario over folder's "maincon.scs", opened and pre-scanned.
struct Game {
    BudgetHost Host;
    std::unique_ptr<Scenario> S;
    std::FILE* Trace = nullptr;
    int Statements = 0;
    int Budget = 0;
    bool Prepared = false;

    explicit Game(const std::string& folder, int statementBudget = 4000) {
        Clock::UseVirtual(true);
        Host.Skip = 1;
        Host.OnShowChoices = [this](const ChoiceList&) {
            Host.Spend();
            Host.Reader.ChosenItem = 1;
        };
        Host.OnQuit = [this] { S->Terminate(); };
        S = std::make_unique<Scenario>(Host.Roles(), Host.Reader, folder.c_str(), Scenario::Unstarted{});
        Host.S = S.get();
        // The statement trace counts the statements: a loop without pages or
        // choices ends with the budget too.
        Budget = statementBudget;
        cookie_io_functions_t counting{};
        counting.write = [](void* cookie, const char*, std::size_t n) -> ssize_t {
            Game& g = *static_cast<Game*>(cookie);
            if (++g.Statements >= g.Budget) g.S->Terminate();
            return static_cast<ssize_t>(n);
        };
        Trace = fopencookie(this, "w", counting);
        if (Trace) std::setvbuf(Trace, nullptr, _IONBF, 0);
        S->TraceFile = Trace;
        S->ScriptFile = OpenFile((folder + "maincon.scs").c_str(), "rb");
        if (S->ScriptFile) Prepared = S->PrepareScript();
    }
    ~Game() {
        S.reset();  // closes the trace
    }
};

}  // namespace fuzzing
