// The interpreter thread and its bridge to the main window.
#include "interp/Scenario.h"

#include <cstring>
#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

Scenario::Scenario(ScenarioHost& host, const char* folder, std::FILE* trace, const char* saveFolder)
    : TThread(false), Host(host), TraceFile(trace) {
    FreeOnTerminate = true;
    // The host must not touch the object once it is released.
    OnTerminate = [this] { Host.ScenarioFinished(); };
    std::snprintf(BaseFolder, sizeof BaseFolder, "%s", folder);
    std::snprintf(SaveFolder, sizeof SaveFolder, "%s", saveFolder ? saveFolder : folder);
    Start();
}

Scenario::~Scenario() {
    if (ScriptFile) std::fclose(ScriptFile);
    if (TraceFile) std::fclose(TraceFile);
}

void Scenario::Execute() { RunScript(); }

void Scenario::ShowErrorMessage(const char* text) { Handover([&] { Host.ShowErrorBox(text); }); }

// One wait for the reader, with loading, saving and the pop-up menu offered
// only while it lasts. The input handlers act on the wait members while
// InputEnabled is set; the first thing after the resume is to clear it and
// then to hand over, which waits for the handler in progress to return, so
// no handler reads a wait member the interpreter is writing again.
void Scenario::SuspendForUser() {
    Handover([this] { Host.EnableSaveLoad(true); });
    Handover([this] { Host.DoPopup(true); });
    Host.SetInputEnabled(1);
    Suspend();
    Host.SetInputEnabled(0);
    Handover([this] { Host.DoPopup(false); });
    Handover([this] { Host.EnableSaveLoad(false); });
}

void Scenario::WaitForUser() {
    if (Host.InSkipMode()) return;
    SuspendForUser();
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
    SuspendWhile([this] { return Host.FormReady.load() == 0; });
    // Asked to end before the window was ready (the window went away first).
    if (Terminated()) return;
    ScriptFile = OpenFile(path, "rb");
    if (!ScriptFile) {
        ShowErrorMessage("maincon.scsがありません。");
        Application->Halt(1);
    }
    // Script positions are 32-bit; a script is a few megabytes at most.
    if (std::fseek(ScriptFile, 0, SEEK_END) != 0 || std::ftell(ScriptFile) > kScriptSizeLimit) {
        ShowErrorMessage("maincon.scsが大きすぎます。");
        Application->Halt(1);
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
