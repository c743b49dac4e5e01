// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <string>
#include <vector>

#include "interp/ChoiceMenu.h"
#include "interp/Host.h"
#include "interp/LabelIndex.h"
#include "interp/Reader.h"
#include "interp/ReaderWait.h"
#include "interp/ScriptLines.h"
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
class ReadText;

// What an argument of a statement form is. A number is a token's leading
// digits (0 when it begins with none); in a comma list each argument is an
// expression instead.
enum class ArgKind : std::uint8_t {
    Number,     // a plain number
    Signed,     // a number, or a separate "-" token and a number: negated
    Page,       // a page number, 0 to 7
    Layer,      // a script overlay layer, 0 to 7
    Effect,     // a sound-effect number, 0 to 11
    Picture,    // a quoted picture name (Graphics), 127 bytes kept (a page's layers keep 13)
    Music,      // a quoted piece name (music), 13 bytes kept
    Text,       // quoted story text, 127 bytes kept
    Caption,    // quoted caption text, half-width characters too, 127 bytes kept
    Item,       // quoted item text, 39 bytes kept; or 0, the cancel item
    Variable,   // a declared variable, which the statement sets
    Label,      // a label's name
    Name,       // a menu's name, 39 characters kept
    Axis,       // "tilt" (vertical) or "slide" (horizontal)
    Condition,  // an expression: to the end, or up to the argument after it
    Jump,       // "goto" label, "gosub" label or "return"
};

// The arguments of a statement form after its words, in order, parsed from
// its synopsis (Commands.cpp): the first Required must be given; in a comma
// list (Commas) each argument is an expression that ends at a comma, so a
// missing comma joins two arguments into one.
struct ArgLayout {
    static constexpr int kMax = 8;
    const char* Synopsis = "";  // as the reference writes it, e.g. "page \"picture\""
    ArgKind Kinds[kMax] = {};
    std::uint8_t Count = 0;
    std::uint8_t Required = 0;
    bool Commas = false;
};

// Where each argument of one statement stands: tokens First[i] .. Last[i],
// First[i] -1 when the statement leaves argument i out.
struct ArgumentSpans {
    int First[ArgLayout::kMax];
    int Last[ArgLayout::kMax];
    ArgumentSpans() {
        for (int i = 0; i < ArgLayout::kMax; ++i) First[i] = Last[i] = -1;
    }
    bool Given(int i) const { return First[i] >= 0; }
};

// The ranges of the table indexes among the kinds; any value fits the others.
constexpr bool ArgumentFits(ArgKind kind, std::int32_t value) {
    switch (kind) {
    case ArgKind::Page:
    case ArgKind::Layer: return value >= 0 && value < 8;
    case ArgKind::Effect: return value >= 0 && value < kEffectCount;
    default: return true;
    }
}

// One statement form: its words (compared without regard to letter case;
// "g" stands for "graphic", "t" for "text"), its code, its handler and the
// layout of its arguments.
struct CommandRow {
    const char* Words[3];
    int Code;
    void (Scenario::*Handler)();
    ArgLayout Args;
    int WordCount() const { return Words[2] ? 3 : Words[1] ? 2 : Words[0] ? 1 : 0; }
    // Walks the layout over a statement's count tokens (commas: their
    // CommaAfter flags).
    ArgumentSpans Locate(const char (*tokens)[kTokenCapacity], const std::int32_t* commas, int count) const;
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
    // The positions of the story lines shown since the last wait for the reader.
    static constexpr int kShownLineCapacity = 64;
    std::int32_t ShownLines[kShownLineCapacity] = {};
    std::int32_t ShownLineCount = 0;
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
    // "init" has read the flags file: the flags and settings now are the
    // player's, and an end of the program keeps them.
    std::uint8_t SystemFlagsRead = 0;

    const ScenarioHost Host;
    ReaderWait& Reader;

    // ---- Driving the interpreter without its thread ------------------------------
    // A scenario that is never started: tests and benchmarks open ScriptFile
    // and run PrepareScript and RunStatementLoop on the calling thread (the
    // GUI thread, where hand-overs run at once; a user wait would block).
    struct Unstarted {};
    Scenario(const ScenarioHost& host, ReaderWait& reader, const char* folder, Unstarted);

    // The statement trace for game authors: one line per statement that
    // runs, "maincon.scs:LINE: position: text"; null = off.
    std::FILE* TraceFile = nullptr;
    // The lines read: those shown before a wait for the reader are marked
    // when it ends; null = none kept. Set before the thread runs statements.
    ReadText* ReadLines = nullptr;

    // "maincon.scs:LINE: " of the statement running now, or "" before the
    // script has been read: the prefix of the messages shown meanwhile. GUI
    // thread only (it counts lines through a stream of its own).
    std::string WhereNow();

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
    // The command table's rows, ending with a row without words.
    static const CommandRow* CommandTable() { return Commands; }
    // The row of a command code (the assignment row for none).
    static const CommandRow& CommandOf(int code);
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
    // The running statement's arguments, by the layout of the row of code;
    // false when a page, layer or sound effect among them (not in a comma
    // list) is outside its table.
    bool Arguments(int code, ArgumentSpans& a) const;
    // Argument i as a number (negated after a "-" token); 0 when left out.
    std::int32_t ArgumentNumber(const ArgumentSpans& a, int i) const;
    // Argument i's first token; "" when left out.
    const char* ArgumentToken(const ArgumentSpans& a, int i) const;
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
    // The statement running now and the script's form, for WhereNow on the
    // GUI thread (-1: not yet known).
    std::atomic<std::int32_t> PublishedPos{-1};
    std::atomic<int> PublishedForm{-1};
    ScriptLines TraceLines;    // interpreter thread
    ScriptLines MessageLines;  // GUI thread
    int MessageLinesForm = -1;
    // Pre-scan: the running item number of the menu being built.
    std::int32_t ScanItem = 0;
};
