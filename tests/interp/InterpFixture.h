// SPDX-License-Identifier: GPL-3.0-or-later
// An interpreter driven on the test's own thread: an unstarted Scenario over
// a script written into a temporary game folder, handing its operations to a
// recording host. Hand-overs run at once on this thread; scripts must not
// wait for the reader unless skip mode is on.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Thread.h"
#include "tests/interp/RecordingHost.h"
#include "tests/support/TestSupport.h"

struct InterpFixture : ::testing::Test {
    testsupport::TempDir Dir;
    RecordingHost Host;
    std::unique_ptr<Scenario> S;
    char* TraceText = nullptr;
    std::size_t TraceSize = 0;

    void SetUp() override {
        Clock::UseVirtual(true);
        // The end procedure's QuitGame ends the interpreter, as a window's does.
        Host.OnQuit = [this] { S->Terminate(); };
        // A window's WriteSystemFlags collects the flags before it writes them.
        Host.OnWriteSystemFlags = [this] { S->CollectSystemFlags(); };
        NewScenario();
    }

    void TearDown() override {
        S.reset();  // closes the trace
        std::free(TraceText);
        TraceText = nullptr;
    }

    std::string Folder() const { return Dir.Path() + "/"; }

    // A fresh scenario, and a fresh record of hand-overs.
    void NewScenario() {
        S.reset();
        std::free(TraceText);
        TraceText = nullptr;
        TraceSize = 0;
        Host.Calls.clear();
        S = std::make_unique<Scenario>(Host.Roles(), Host.Reader, Folder().c_str(), Scenario::Unstarted{});
        S->TraceFile = open_memstream(&TraceText, &TraceSize);
    }

    // Writes the script (plain text, CR LF) and runs the form detection and
    // the pre-scan. False when the pre-scan met an end marker.
    bool Load(const std::vector<std::string>& lines) { return LoadBytes(testsupport::ScriptText(lines)); }

    bool LoadBytes(const std::string& bytes) {
        testsupport::WriteFile(Dir / "maincon.scs", bytes);
        S->ScriptFile = OpenFile((Dir / "maincon.scs").c_str(), "rb");
        EXPECT_NE(S->ScriptFile, nullptr);
        return S->PrepareScript();
    }

    void Run() { S->RunStatementLoop(); }

    // The statements that ran, one per line (text only, lines and positions dropped).
    std::vector<std::string> Executed() {
        std::fflush(S->TraceFile);
        std::vector<std::string> out;
        const std::string all(TraceText ? TraceText : "", TraceSize);
        std::size_t start = 0;
        while (start < all.size()) {
            std::size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            const std::string line = all.substr(start, end - start);
            // "maincon.scs:LINE: POSITION: text"
            std::size_t colon = line.find(": ");
            if (colon != std::string::npos) colon = line.find(": ", colon + 2);
            out.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
            start = end + 1;
        }
        return out;
    }

    // The value of an expression written as a statement's text.
    std::int32_t Eval(const char* expression) {
        std::snprintf(S->LineBuffer, sizeof S->LineBuffer, "#%s", expression);
        S->SplitStatement();
        return S->Evaluate(0, S->TokenCount - 1);
    }

    std::int32_t Var(const char* name) { return S->GetVariable(name); }
};
