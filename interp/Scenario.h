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
#include "interp/Reader.h"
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
    // Steps of every user wait: offer the menu and slots, suspend, withdraw them.
    void SuspendForUser();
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

    // ---- Driving the interpreter without its thread ------------------------------
    // A scenario that is never started: tests and benchmarks open ScriptFile
    // and run PrepareScript and RunStatementLoop on the calling thread (the
    // GUI thread, where hand-overs run at once; a user wait would block).
    struct Unstarted {};
    Scenario(TMainForm& form, const char* folder, Unstarted);

    // The statement trace for game authors: one line per statement that runs,
    // "position: text". Opened by the entry point before the window exists;
    // false when the file cannot be written.
    static bool OpenTrace(const char* path);
    // The trace this scenario writes (taken from OpenTrace when it starts); null = off.
    std::FILE* TraceFile = nullptr;

    // ---- Reader (Reader.cpp, StatementLoop.cpp) ------------------------------------
    // The form of ScriptFile, the pre-scan and the position of the first
    // statement. False when the pre-scan met an end marker; the game has
    // then been ended.
    bool PrepareScript();
    // Reads the next statement into LineBuffer and normalises it; false at
    // the end of the file. An end marker runs the end procedure first.
    bool ReadStatement();
    void SplitStatement();
    int Classify();
    void GotoLabel(const char* name);
    // Labels, declarations and menus of the whole file; false at an end marker.
    bool PreScan();
    void RunStatementLoop();
    // The position of the first statement in the current form.
    std::int32_t FirstStatementPos() const { return FileMode == 2 ? 2 : 0; }

    // ---- Variables and expressions (Variables.cpp) ---------------------------------
    void DeclareVariable(const char* name, std::int32_t value);
    bool LookupOperand(const char* token, std::int32_t& value) const;
    std::int32_t GetVariable(const char* name) const;
    bool SetVariable(const char* name, std::int32_t value);
    std::int32_t Evaluate(int first, int last);

    // ---- Control flow (ControlFlow.cpp) -----------------------------------------------
    bool BranchActive() const;
    void EndGame(std::int32_t v);

    // ---- System flags (SystemFlags.cpp) -------------------------------------------------
    void ReadSystemFlags();
    void CollectSystemFlags();

protected:
    void Execute() override;

private:
    void RunScript();
    // Runs one classified command statement under the skipping rules.
    void RunCommand(int code);
    void RunHandler(int code);
    void ShowTextStatement(const char* text);
    void EndPageStatement();
    void IfStatement();
    // Index of the first "goto", "gosub" or "return" after "if", or 0.
    int OneLineIfAt() const;
    void Gosub(const char* label);
    void Return();
    void CaseBranch(int code);
    void BreakMenu();
    // Choice menus at run time.
    void MenuStatement();
    void ItemStatement();
    void ShowMenu(int index);
    void InitStatement();
    void DeclareSystemFlags();
    void PreScanStatement();
    void PreScanMenuLine(int code, std::int32_t position);
    std::int32_t FindVariable(const char* name) const;
    bool FindMenuCounter(const char* token, std::int32_t& value) const;
    void Trace();

    // ---- Graphic and system commands (GraphicCommands.cpp) ----------------------------
    // The number in token index (0 past the statement's end).
    std::int32_t NumberAt(int index) const;
    // A number at index, negated when a "-" token precedes it; index moves past it.
    std::int32_t SignedNumberAt(int& index) const;
    // The comma-separated expressions from token first on: at most 10 values,
    // the rest 0. Returns how many the list gave.
    int ReadExpressionList(int first, std::int32_t (&values)[10]);
    void MarkScreenReady();
    void GraphicDraw();
    void GraphicLayer();
    void GraphicLayerClear();
    void RemovePageOverlays(std::int32_t page);
    void GraphicLayerLevel();
    void GraphicEffect();
    void GraphicCls();
    void ClsStatement();
    void GraphicScroll();
    void GraphicCopy();
    void GraphicCopy2();
    void GraphicPage();
    void GraphicPrint();
    void GraphicPrintc();
    void GraphicMap();
    void KeySense();
    void MusicStatement(int code);
    void CallStatement();
    void StartMenu();

    StatementTokenizer Tokenizer;
    // Pre-scan: the running item number of the menu being built.
    std::int32_t ScanItem = 0;
};
