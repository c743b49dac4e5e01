// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter's speed: the pre-scan of a generated 100,000-line script
// and the statement loop, in each storage form.
//
//   PreScan/<form>       form detection and pre-scan of 100,000 lines
//                        (text, commands, 500 labels, 500 declarations, menus)
//   StatementLoop/<form> the same script run from its first line to its end
//   AssignmentLoop/<form> four assignments and a one-line "if ... goto" in a
//                        loop of 200,000 rounds (1,000,000 statements)
//   JumpToLabel/<which>  a loop of 200,000 rounds that calls a subroutine and
//                        jumps back: its two labels are the first two of 500
//                        (0) or the 498th and 499th (1), the lines the same
//
// The interpreter runs on the benchmark's thread without its own thread
// (hand-overs would run at once; these scripts make none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "bench/support/BenchWindow.h"
#include "interp/Scenario.h"
#include "interp/ScriptForms.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Thread.h"

namespace {

std::string folder;
TMainForm* form = nullptr;

std::string Stored(const std::vector<std::string>& lines, int mode) {
    std::string out;
    if (mode == ScriptForms::kRecords) {
        out = "PE";
        for (const std::string& line : lines) {
            std::string record = line;
            ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(record.data()), record.size(),
                                        static_cast<std::uint32_t>(out.size()));
            out += static_cast<char>(record.size() & 0xFF);
            out += static_cast<char>(record.size() >> 8);
            out += record;
        }
        return out;
    }
    for (const std::string& line : lines) {
        if (mode == ScriptForms::kSubstituted)
            for (char c : line) out += static_cast<char>(ScriptForms::Encode[static_cast<unsigned char>(c)]);
        else
            out += line;
        out += "\r\n";
    }
    return out;
}

// 100,000 lines: a label every 200 lines reached by a "goto" on the line
// before it, a declaration every 200 lines, a menu every 1,000, and between
// them assignments, if blocks, commands without effect and comments (no
// text lines: they would reach the message window).
struct LongScript {
    std::vector<std::string> Lines;
    long Executed = 0;  // statements the loop runs from the first line to the end
    int Labels = 0;
};

LongScript MakeLongScript() {
    LongScript s;
    auto& l = s.Lines;
    l.push_back("#init");
    l.push_back("#int x");
    int label = 0;
    while (l.size() < 100000) {
        const std::size_t k = l.size() % 200;
        if (k == 0) {
            l.push_back("#goto L" + std::to_string(label));
            l.push_back("#:L" + std::to_string(label));
            ++label;
            ++s.Labels;
            ++s.Executed;  // the goto; the label line is jumped over
            continue;
        }
        switch (k % 8) {
        case 0: l.push_back("#int v" + std::to_string(l.size() / 200)); break;
        case 1: l.push_back("#x = x + 1"); break;
        case 2: l.push_back("#if x > 3"); break;
        case 3: l.push_back("#h1 = x * 2 + (x - 1)"); break;
        case 4: l.push_back("#endif"); break;
        case 5: l.push_back("#text memo \"BG01.gsa\""); break;
        case 6: l.push_back("#x = x + 0 ; \x82\xb1\x82\xea\x82\xcd\x96\x7b\x95\xb6\x82\xc5\x82\xb7 story text"); break;
        default: l.push_back("  #  h2 = h2 + 1 ; a comment"); break;
        }
        ++s.Executed;
    }
    s.Executed += 2;  // #init, #int x
    return s;
}

const LongScript& Long() {
    static const LongScript s = MakeLongScript();
    return s;
}

// The benchmark's interpreters wait on their own reader wait, not the window's.
ReaderWait benchReader;

// A scenario over the script stored in the given form, pre-scanned.
std::unique_ptr<Scenario> Open(const std::vector<std::string>& lines, int mode, const char* name) {
    const std::string path = folder + name;
    const std::string bytes = Stored(lines, mode);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    auto s = std::make_unique<Scenario>(ScenarioHost{form->Text, *form->Screen, form->Audio, *form->Scenes, *form}, benchReader,
                                        folder.c_str(), Scenario::Unstarted{});
    s->ScriptFile = OpenFile(path.c_str(), "rb");
    return s;
}

void Reset(Scenario& s) {
    s.LabelCount = 0;
    s.VariableCount = 0;
    s.MenuCount = 0;
    std::memset(s.Menus, 0, sizeof s.Menus);
}

void BM_PreScan(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    auto s = Open(Long().Lines, mode, "prescan.scs");
    for (auto _ : state) {
        state.PauseTiming();
        Reset(*s);
        state.ResumeTiming();
        s->FileMode = ScriptForms::DetectForm(s->ScriptFile);
        benchmark::DoNotOptimize(s->PreScan());
    }
    if (s->LabelCount != Long().Labels || s->VariableCount != 500)
        state.SkipWithError("the pre-scan missed labels or declarations");
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(Long().Lines.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StatementLoop(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    auto s = Open(Long().Lines, mode, "loop.scs");
    if (!s->PrepareScript()) state.SkipWithError("pre-scan failed");
    for (auto _ : state) {
        std::fseek(s->ScriptFile, s->FirstStatementPos(), SEEK_SET);
        s->RunStatementLoop();
    }
    state.counters["statements/s"] =
        benchmark::Counter(static_cast<double>(Long().Executed), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AssignmentLoop(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    constexpr int kRounds = 200000;
    const std::vector<std::string> lines = {
        "#int i", "#int a", "#int b", "#i = 0", "#:top", "#i = i + 1", "#a = i * 2", "#b = a - i", "#a = b",
        "#if i < " + std::to_string(kRounds) + " goto top",
    };
    auto s = Open(lines, mode, "assign.scs");
    if (!s->PrepareScript()) state.SkipWithError("pre-scan failed");
    for (auto _ : state) {
        std::fseek(s->ScriptFile, s->FirstStatementPos(), SEEK_SET);
        s->RunStatementLoop();
    }
    if (s->GetVariable("i") != kRounds) state.SkipWithError("the loop did not run to its end");
    // 5 statements a round, and the 5 lines before the loop's first round.
    state.counters["statements/s"] =
        benchmark::Counter(5.0 * kRounds + 5.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_JumpToLabel(benchmark::State& state) {
    constexpr int kRounds = 200000, kOthers = 497;
    const std::string rounds = std::to_string(kRounds);
    // The loop and its subroutine are the same lines in both scripts; 497
    // other labels stand after them (0) or before them (1) in the file.
    std::vector<std::string> others;
    for (int k = 0; k < kOthers; ++k) {
        others.push_back("#:other" + std::to_string(k));
        others.push_back("#return");
    }
    std::vector<std::string> lines = {"#int i", "#i = 0", "#goto loop"};
    if (state.range(0)) lines.insert(lines.end(), others.begin(), others.end());
    lines.insert(lines.end(), {"#:loop", "#i = i + 1", "#if i < " + rounds + " gosub sub",
                               "#if i < " + rounds + " goto loop", "#goto end", "#:sub", "#return"});
    if (!state.range(0)) lines.insert(lines.end(), others.begin(), others.end());
    lines.push_back("#:end");
    auto s = Open(lines, 0, "jump.scs");
    if (!s->PrepareScript() || s->LabelCount != 500) state.SkipWithError("pre-scan failed");
    for (auto _ : state) {
        std::fseek(s->ScriptFile, s->FirstStatementPos(), SEEK_SET);
        s->RunStatementLoop();
    }
    if (s->GetVariable("i") != kRounds) state.SkipWithError("the loop did not run to its end");
    state.counters["jumps/s"] = benchmark::Counter(2.0 * kRounds, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_PreScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignmentLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLabel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return RunBenchmarksWithWindow(argc, argv, form, folder); }
