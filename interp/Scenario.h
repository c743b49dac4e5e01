// Scenario: the script interpreter and its whole state, on a thread of its own.
//
// The interpreter never draws or plays anything itself. It writes the
// arguments of a main-window operation into TMainForm's members and runs the
// operation on the GUI thread with Handover (TThread::Synchronize), blocked
// until it returns. To wait for the reader it suspends itself; the input
// handlers record the answer and resume it.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "app/MainForm.h"
#include "interp/ChoiceMenu.h"
#include "platform/Thread.h"

struct ScriptVariable {
    char Name[40];
    std::int32_t Value;
};

struct ScriptLabel {
    char Name[40];
    std::int32_t Position;  // script position just after the label's line
};

class Scenario : public TThread {
public:
    // folder: the game folder with a trailing separator (shorter than
    // kFolderCapacity). The thread starts at once and waits for the form.
    Scenario(TMainForm& form, const char* folder);
    ~Scenario() override;

    // ---- The bridge ----------------------------------------------------------------
    // Runs a main-window operation on the GUI thread and waits for it.
    void Handover(void (TMainForm::*operation)());
    // The user wait: the caller has set WaitMode.
    void WaitForUser();
    // A modal box with text (UTF-8), shown on the GUI thread; returns when closed.
    void ShowErrorMessage(const char* text);

    // ---- State (the order of the original object) ------------------------------------
    std::FILE* ScriptFile = nullptr;
    char LineBuffer[2048] = {};
    std::int32_t TokenCount = 0;
    ScriptVariable Variables[500] = {};
    std::int32_t VariableCount = 0;
    ScriptLabel Labels[500] = {};
    std::int32_t LabelCount = 0;
    ChoiceMenu Menus[100] = {};
    std::int32_t IfStack[20] = {1};
    std::int32_t IfDepth = 0;
    std::int32_t OpenIfCount = 0;
    std::int32_t ReturnPositions[25] = {};
    std::int32_t ReturnMenus[25] = {};
    std::int32_t ReturnIfDepths[25] = {};
    std::int32_t ReturnIfCounts[25] = {};
    std::int32_t CallDepth = 0;
    std::int32_t MenuCount = 0;
    char CaseSkip[10] = {};
    std::int32_t CaseOpen[10] = {1};
    std::int32_t CaseLevel = 0;
    std::int32_t CurrentMenuIndex = -1;
    std::int32_t CommaAfter[40] = {};
    std::int32_t LastMenuIndex = 0;
    char BaseFolder[kFolderCapacity] = {};
    std::int32_t StatementPos = 0;
    std::int32_t PageStartPos = 0;
    std::int32_t PageState = 0;
    std::int32_t FileMode = 0;
    std::int32_t EndArgument = 0;
    std::uint8_t ScreenReady = 0;
    std::uint8_t ChoiceTaken = 0;
    std::atomic<std::uint8_t> EndRequested{0};
    std::int32_t PendingSeek = -1;
    std::int32_t TitleChoice = 0;
    char Tokens[40][128] = {};

    TMainForm& Form;

protected:
    void Execute() override;

private:
    void RunScript();
    void RunStatementLoop();
    void EndGame(std::int32_t v);
};
