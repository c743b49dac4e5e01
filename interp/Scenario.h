// Scenario: the script interpreter and its whole state, on a thread of its own.
//
// The interpreter never draws or plays anything itself: it hands each such
// operation, with its arguments, to one of its host's roles (ScenarioHost),
// run on the GUI thread by Handover while the interpreter waits. To wait for
// the reader it begins a ReaderWait, which the window answers.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "interp/ChoiceMenu.h"
#include "interp/Host.h"
#include "interp/LabelIndex.h"
#include "interp/Reader.h"
#include "interp/ReaderWait.h"
#include "interp/SystemFlags.h"
#include "platform/Files.h"
#include "platform/Thread.h"

// The sound effects of "music effect", by number: files of the music folder.
constexpr int kEffectCount = 12;
extern const char* const kEffectFiles[kEffectCount];

struct ScriptVariable {
    char Name[kNameCapacity];
    std::int32_t Value;
};

class Scenario;

// One statement form: its words (compared without regard to letter case;
// "g" stands for "graphic", "t" for "text"), its code and its handler.
struct CommandRow {
    const char* Words[3];
    int Code;
    void (Scenario::*Handler)();
};

class Scenario : public TThread {
public:
    // folder: the game folder with a trailing separator (shorter than
    // kFolderCapacity). trace: the statement trace to write (taken over and
    // closed at the end), or null. saveFolder: where "usr0.dat" lives (null:
    // the game folder). reader: the window's wait object, which outlives the
    // interpreter. The thread starts at once and waits for the reader's
    // FormReady.
    Scenario(const ScenarioHost& host, ReaderWait& reader, const char* folder, std::FILE* trace = nullptr,
             const char* saveFolder = nullptr);
    ~Scenario() override;

    // ---- The bridge ----------------------------------------------------------------
    // Runs a host operation on the GUI thread and waits for it:
    // Handover([&] { Host.Pictures.LoadPage(page, file); }).
    template <class Operation>
    void Handover(Operation&& operation) {
        Synchronize(std::function<void()>(std::forward<Operation>(operation)));
    }
    // The user wait for a page end or "key sense" (none in skip mode); the
    // script goes on where a slot loaded meanwhile says.
    void WaitForUser(Wait mode);
    // Steps of every user wait: offer the menu and slots, wait, withdraw them.
    void SuspendForUser(Wait mode);
    // A modal box with text (UTF-8), shown on the GUI thread; returns when closed.
    void ShowErrorMessage(const char* text);

    // ---- State --------------------------------------------------------------------------
    static constexpr int kVariableCapacity = 500;
    static constexpr int kLabelCapacity = 500;
    static constexpr int kMenuCapacity = 100;
    static constexpr int kIfCapacity = 20;     // IfStack[0] is the base level
    static constexpr int kCallCapacity = 25;
    static constexpr int kCaseCapacity = 10;
    static constexpr long kScriptSizeLimit = 64L << 20;  // bytes of "maincon.scs"

    std::FILE* ScriptFile = nullptr;
    char LineBuffer[2048] = {};
    std::int32_t TokenCount = 0;
    ScriptVariable Variables[kVariableCapacity] = {};
    std::int32_t VariableCount = 0;
    ScriptLabel Labels[kLabelCapacity] = {};
    std::int32_t LabelCount = 0;
    // Labels[0 .. LabelCount - 1] by name; brought up to date at a jump
    // when the labels were changed from outside the pre-scan.
    LabelIndex LabelTable;
    ChoiceMenu Menus[kMenuCapacity] = {};
    std::int32_t IfStack[kIfCapacity] = {1};
    std::int32_t IfDepth = 0;
    std::int32_t OpenIfCount = 0;
    std::int32_t ReturnPositions[kCallCapacity] = {};
    std::int32_t ReturnMenus[kCallCapacity] = {};
    std::int32_t ReturnIfDepths[kCallCapacity] = {};
    std::int32_t ReturnIfCounts[kCallCapacity] = {};
    std::int32_t CallDepth = 0;
    std::int32_t MenuCount = 0;
    char CaseSkip[kCaseCapacity] = {};
    std::int32_t CaseOpen[kCaseCapacity] = {1};
    std::int32_t CaseLevel = 0;
    std::int32_t CurrentMenuIndex = -1;
    std::int32_t CommaAfter[kMaxTokens] = {};
    std::int32_t LastMenuIndex = 0;
    char BaseFolder[kFolderCapacity] = {};
    char SaveFolder[kFolderCapacity] = {};  // "usr0.dat"
    std::int32_t StatementPos = 0;
    std::int32_t PageStartPos = 0;
    std::int32_t PageState = 0;
    std::int32_t FileMode = 0;
    std::int32_t EndArgument = 0;
    std::uint8_t ScreenReady = 0;
    // Written by the GUI side only through Reader (see ReaderWait).
    std::atomic<std::uint8_t> EndRequested{0};
    std::int32_t PendingSeek = -1;
    std::int32_t TitleChoice = 0;
    char Tokens[kMaxTokens][kTokenCapacity] = {};
    // The system flags as they stood at the last "init", clear command or
    // write of the flags file (indexes: SystemFlag). The title menu reads it.
    std::int32_t FlagCache[kFlagCacheSize] = {};

    const ScenarioHost Host;
    ReaderWait& Reader;

    // ---- Driving the interpreter without its thread ------------------------------
    // A scenario that is never started: tests and benchmarks open ScriptFile
    // and run PrepareScript and RunStatementLoop on the calling thread (the
    // GUI thread, where hand-overs run at once; a user wait would block).
    struct Unstarted {};
    Scenario(const ScenarioHost& host, ReaderWait& reader, const char* folder, Unstarted);

    // The statement trace for game authors: one line per statement that
    // runs, "position: text"; null = off.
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
    // Splits the statement and finds its form (the assignment row when no
    // form matches).
    const CommandRow& Classify();
    static const CommandRow& FindCommand(const char (*tokens)[kTokenCapacity], int count);
    void GotoLabel(const char* name);
    // The number of the first label named name (letter case aside), or -1.
    int FindLabel(const char* name);
    // Labels, declarations and menus of the whole file; false at an end marker.
    bool PreScan();
    void RunStatementLoop();
    // The position of the first statement in the current form.
    std::int32_t FirstStatementPos() const { return FileMode == 2 ? 2 : 0; }

    // ---- Saved games (SaveState.cpp) -----------------------------------------------
    // The interpreter's block of a save slot. Both run on the GUI thread while
    // the interpreter is suspended in a user wait or blocked in a hand-over.
    // SaveState appends the block to out.
    void SaveState(std::vector<std::uint8_t>& out) const;
    // True when the size bytes at data are one whole block this interpreter
    // can load: counts and levels within the tables, the resume point inside
    // the script, every variable name terminated in its field, and no byte
    // missing or left over.
    bool CheckState(const std::uint8_t* data, std::size_t size) const;
    // Loads a block that CheckState accepts (anything else changes nothing):
    // the resume point becomes PendingSeek, the current menu is found from
    // the menus' positions and the system flags set in either game stay set.
    void LoadState(const std::uint8_t* data, std::size_t size);
    // Bytes of the script file being read (-1 when none is open).
    std::int32_t ScriptSize() const;

    // ---- Variables and expressions (Variables.cpp) ---------------------------------
    void DeclareVariable(const char* name, std::int32_t value);
    bool LookupOperand(const char* token, std::int32_t& value) const;
    std::int32_t GetVariable(const char* name) const;
    bool SetVariable(const char* name, std::int32_t value);
    std::int32_t Evaluate(int first, int last);
    // The value of count tokens of a choice menu's condition table.
    std::int32_t Evaluate(const char (*tokens)[ChoiceMenu::kCondTokenLength], int count);

    // ---- Control flow (ControlFlow.cpp) -----------------------------------------------
    bool BranchActive() const;
    void EndGame(std::int32_t v);

    // ---- System flags (SystemFlags.cpp) -------------------------------------------------
    void ReadSystemFlags();
    void CollectSystemFlags();

protected:
    void Execute() override;

private:
    // The statement forms, one row each (Commands.cpp).
    static const CommandRow Commands[];
    static const CommandRow AssignmentRow;

    void RunScript();
    // Runs one classified command statement under the skipping rules.
    void RunCommand(const CommandRow& command);
    void ShowTextStatement(const char* text);
    void EndPageStatement();
    // Index of the first "goto", "gosub" or "return" after "if", or 0.
    int OneLineIfAt() const;
    void Gosub(const char* label);
    void Return();
    void CaseBranch(int code);
    void ShowMenu(int index);
    bool ItemConditionHolds(const ChoiceMenu& menu, int item);
    void CountPick(ChoiceMenu& menu, int item);
    void DeclareSystemFlags();
    void PreScanStatement();
    void PreScanMenuLine(int code, std::int32_t position);
    std::int32_t FindVariable(const char* name) const;
    bool FindMenuCounter(const char* token, std::int32_t& value) const;
    void Trace();
    // The number in token index (0 past the statement's end).
    std::int32_t NumberAt(int index) const;
    // A number at index, negated when a "-" token precedes it; index moves past it.
    std::int32_t SignedNumberAt(int& index) const;
    // The comma-separated expressions from token first on: at most 10 values,
    // the rest 0. Returns how many the list gave.
    int ReadExpressionList(int first, std::int32_t (&values)[10]);
    void MarkScreenReady();
    // Every overlay layer of the page goes.
    void RemovePageOverlays(std::int32_t page);

    // ---- Statement handlers (one per row of the command table) --------------------------
    void AssignmentStatement();
    void PrintStatement();
    void PrintcrStatement();
    void PauseStatement();
    void TextWaitStatement();
    void TextLwaitStatement();
    void TextFrameOnStatement();
    void TextFrameOffStatement();
    void GotoStatement();
    void GosubStatement();
    void ReturnStatement();
    void IfStatement();
    void CaseStatement();
    void CaseIfStatement();
    void DefaultStatement();
    void BreakMenu();
    void MenuStatement();
    void ItemStatement();
    void EndStatement();
    void InitStatement();
    void GameClearStatement();
    void OpeningClearStatement();
    void GraphicDraw();
    void GraphicLayer();
    void GraphicLayerClear();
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
    void MusicLoad();
    void MusicOn();
    void MusicOff();
    void MusicEffect();
    void CallStatement();
    void LogoStatement();
    void StaffrollStatement();
    void StartMenu();
    void NoEffect() {}

    StatementTokenizer Tokenizer;
    // Pre-scan: the running item number of the menu being built.
    std::int32_t ScanItem = 0;
};
