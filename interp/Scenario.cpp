// The interpreter thread and its bridge to the main window.
#include "interp/Scenario.h"

#include <cstring>
#include <string>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"

Scenario::Scenario(TMainForm& form, const char* folder) : TThread(false), Form(form) {
    FreeOnTerminate = true;
    // The window must not touch the object once it is released.
    OnTerminate = [this] { Form.ScenarioFinished(); };
    std::snprintf(BaseFolder, sizeof BaseFolder, "%s", folder);
    Start();
}

Scenario::~Scenario() {
    if (ScriptFile) std::fclose(ScriptFile);
}

void Scenario::Execute() { RunScript(); }

void Scenario::Handover(void (TMainForm::*operation)()) {
    // The window, not this, is captured: GCC 12's sanitizers misread a
    // closure holding this and a member-function pointer.
    TMainForm* form = &Form;
    Synchronize([form, operation] { (form->*operation)(); });
}

void Scenario::ShowErrorMessage(const char* text) {
    Synchronize([this, text] {
        std::snprintf(Form.ErrorText, sizeof Form.ErrorText, "%s", text);
        Form.ShowErrorBox();
    });
}

// One wait for the reader, with loading, saving and the pop-up menu offered
// only while it lasts.
void Scenario::SuspendForUser() {
    Form.RequestFlag = 1;
    Handover(&TMainForm::EnableSaveLoad);
    Form.RequestFlag = 1;
    Handover(&TMainForm::DoPopup);
    Form.SetInputEnabled(1);
    Suspend();
    Form.SetInputEnabled(0);
    Form.RequestFlag = 0;
    Handover(&TMainForm::DoPopup);
    Form.RequestFlag = 0;
    Handover(&TMainForm::EnableSaveLoad);
}

void Scenario::WaitForUser() {
    if (Form.SkipMode) return;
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
    SuspendWhile([this] { return Form.FormReady.load() == 0; });
    // Asked to end before the window was ready (the window went away first).
    if (Terminated()) return;
    ScriptFile = OpenFile(path, "rb");
    if (!ScriptFile) {
        ShowErrorMessage("maincon.scsがありません。");
        Application->Halt(1);
    }
    // 4-6. The storage form and the pre-scan, the first statement, the loop.
    if (PrepareScript()) RunStatementLoop();
    std::fclose(ScriptFile);
    ScriptFile = nullptr;
    if (TraceFile) {
        std::fclose(TraceFile);
        TraceFile = nullptr;
    }
}
