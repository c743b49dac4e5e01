// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter thread and its bridge to the main window.
#include "interp/Scenario.h"

#include <cstring>
#include <string>

#include "interp/ReadText.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

Scenario::Scenario(const ScenarioHost& host, ReaderWait& reader, const char* folder, std::FILE* trace,
                   const char* saveFolder)
    : TThread(false), Host(host), Reader(reader), TraceFile(trace) {
    Reader.Attach(*this);
    FreeOnTerminate = true;
    // The host must not touch the object once it is released.
    OnTerminate = [this] { Host.Session.ScenarioFinished(); };
    std::snprintf(BaseFolder, sizeof BaseFolder, "%s", folder);
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", saveFolder ? saveFolder : folder);
    Start();
}

Scenario::~Scenario() {
    Reader.Detach(*this);
    if (ScriptFile) std::fclose(ScriptFile);
    if (TraceFile) std::fclose(TraceFile);
}

void Scenario::Execute() { RunScript(); }

void Scenario::ShowErrorMessage(const char* text) { Handover([&] { Host.Session.ShowErrorBox(text); }); }

// One wait for the reader, with loading, saving and the pop-up menu offered
// only while it lasts (ReaderWait says how the window answers it).
void Scenario::SuspendForUser(Wait mode) {
    Handover([this] { Host.Session.EnableSaveLoad(true); });
    Handover([this] { Host.Session.DoPopup(true); });
    Reader.Begin(mode);
    // What was on the window while the reader was asked has been read.
    if (ReadLines)
        for (int i = 0; i < ShownLineCount; ++i) ReadLines->Mark(ShownLines[i]);
    ShownLineCount = 0;
    Reader.PageUnread = 0;
    Handover([this] { Host.Session.DoPopup(false); });
    Handover([this] { Host.Session.EnableSaveLoad(false); });
}

void Scenario::WaitForUser(Wait mode) {
    // Skip mode passes the wait, but what it would have answered is known.
    Reader.WaitMode = mode;
    if (Host.Text.InSkipMode()) return;
    SuspendForUser(mode);
    if (PendingSeek >= 0) {
        std::fseek(ScriptFile, PendingSeek, SEEK_SET);
        PendingSeek = -1;
    }
}

void Scenario::RunScript() {
    FileMode = 0;
    char path[kFolderCapacity + 16];
    std::snprintf(path, sizeof path, "%smaincon.scs", BaseFolder);
    // Wait for the window. The test of FormReady and the suspension are one
    // step under the thread's lock, so FormCreate's resume cannot be lost.
    SuspendWhile([this] { return Reader.FormReady.load() == 0; });
    // Asked to end before the window was ready (the window went away first).
    if (Terminated()) return;
    ScriptFile = OpenFile(path, "rb");
    if (!ScriptFile) {
        ShowErrorMessage("maincon.scsがありません。");
        Handover([this] { Host.Session.HaltProgram(1); });
        return;
    }
    // Script positions are 32-bit; a script is a few megabytes at most.
    if (std::fseek(ScriptFile, 0, SEEK_END) != 0 || std::ftell(ScriptFile) > kScriptSizeLimit) {
        ShowErrorMessage("maincon.scsが大きすぎます。");
        Handover([this] { Host.Session.HaltProgram(1); });
        return;
    }
    std::rewind(ScriptFile);
    // The storage form and the pre-scan, the first statement, the loop.
    if (PrepareScript()) RunStatementLoop();
    std::fclose(ScriptFile);
    ScriptFile = nullptr;
    if (TraceFile) {
        std::fclose(TraceFile);
        TraceFile = nullptr;
    }
}
