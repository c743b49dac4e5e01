// SPDX-License-Identifier: GPL-3.0-or-later
// Control flow: the skipping rules, if levels, jumps and calls, case
// branches, and the end procedure.
//
// An if level is one truth value on IfStack; a branch runs while every open
// level is true. Case branches follow a choice: after the picked item's
// line the statements run up to the first "case", "caseif" or "default",
// then exactly one branch (the first whose test holds) runs and the others
// are skipped up to the next "item" line. Every gosub opens a case level of
// its own.
#include <strings.h>

#include <cstring>

#include "interp/Scenario.h"
#include "interp/SystemFlags.h"

namespace {

constexpr int kMaxIfDepth = Scenario::kIfCapacity - 1;      // IfStack entries 1..19
constexpr int kMaxCaseLevel = Scenario::kCaseCapacity - 1;  // CaseSkip / CaseOpen entries 0..9

}  // namespace

bool Scenario::BranchActive() const {
    const int depth = IfDepth < kMaxIfDepth ? IfDepth : kMaxIfDepth;
    for (int k = 1; k <= depth; ++k)
        if (IfStack[k] == 0) return false;
    return true;
}

// The skipping rules, in order, then the statement's handler.
void Scenario::RunCommand(const CommandRow& command) {
    const int code = command.Code;
    if (CaseSkip[CaseLevel] == 1) {
        const bool opensBranch = code == kCase || code == kCaseIf || code == kDefault;
        if (code != kItem && code != kItemIf && !(opensBranch && CaseOpen[CaseLevel] > 0)) return;
    }
    switch (code) {
    case kIf:
        if (TraceFile) Trace();
        if (BranchActive()) {
            IfStatement();
        } else if (IfDepth < kMaxIfDepth && OneLineIfAt() == 0) {
            // A level inside a false one: its value does not matter. The
            // one-line forms open no level here either, or the enclosing
            // "endif" would close the wrong one.
            ++IfDepth;
            ++OpenIfCount;
        }
        return;
    case kElse:
        if (TraceFile) Trace();
        IfStack[IfDepth] = IfStack[IfDepth] == 0 ? 1 : 0;
        return;
    case kEndif:
        if (TraceFile) Trace();
        if (IfDepth > 0) --IfDepth;
        if (OpenIfCount > 0) --OpenIfCount;
        return;
    case kElseif:
        if (TraceFile) Trace();
        IfStack[IfDepth] = IfStack[IfDepth] == 0 ? Evaluate(1, TokenCount - 1) : 0;
        return;
    default:
        break;
    }
    if (!BranchActive()) return;
    if (TraceFile) Trace();
    (this->*command.Handler)();
}

// The one-line forms of "if" jump, call or return; the block form opens a level.
int Scenario::OneLineIfAt() const {
    for (int i = 1; i < TokenCount; ++i) {
        const char* word = Tokens[i];
        if (strcasecmp(word, "goto") == 0 || strcasecmp(word, "gosub") == 0 || strcasecmp(word, "return") == 0)
            return i;
    }
    return 0;
}

// "if" in a running branch.
void Scenario::IfStatement() {
    if (const int i = OneLineIfAt()) {
        const char* word = Tokens[i];
        const char* label = i + 1 < kMaxTokens ? Tokens[i + 1] : "";
        if (Evaluate(1, i - 1) == 0) return;
        if (strcasecmp(word, "goto") == 0) GotoLabel(label);
        else if (strcasecmp(word, "gosub") == 0) Gosub(label);
        else Return();
        return;
    }
    if (IfDepth >= kMaxIfDepth) return;  // too deep: refused
    ++OpenIfCount;
    const std::int32_t v = Evaluate(1, TokenCount - 1);
    ++IfDepth;
    IfStack[IfDepth] = v;
}

// A call keeps the if levels as they are; beyond 25 frames or 9 case
// levels the call is refused.
void Scenario::Gosub(const char* label) {
    if (CallDepth >= kCallCapacity || CaseLevel >= kMaxCaseLevel) return;
    ReturnPositions[CallDepth] = static_cast<std::int32_t>(std::ftell(ScriptFile));
    ReturnMenus[CallDepth] = CurrentMenuIndex;
    ReturnIfDepths[CallDepth] = IfDepth;
    ReturnIfCounts[CallDepth] = OpenIfCount;
    ++CallDepth;
    ++CaseLevel;
    CaseSkip[CaseLevel] = 0;
    CaseOpen[CaseLevel] = 1;
    CurrentMenuIndex = -1;
    const int i = FindLabel(label);
    if (i >= 0) std::fseek(ScriptFile, Labels[i].Position, SEEK_SET);
}

void Scenario::Return() {
    if (CallDepth <= 0) return;  // no call to return from: refused
    --CallDepth;
    if (CaseLevel > 0) --CaseLevel;
    IfDepth = ReturnIfDepths[CallDepth];
    OpenIfCount = ReturnIfCounts[CallDepth];
    CurrentMenuIndex = ReturnMenus[CallDepth];
    std::fseek(ScriptFile, ReturnPositions[CallDepth], SEEK_SET);
}

// "case" n, "caseif" expression, "default": only while a menu's choice is
// being handled. Once a branch has been taken, every later one is skipped.
void Scenario::CaseBranch(int code) {
    if (CurrentMenuIndex < 0 || CurrentMenuIndex >= MenuCount) return;
    if (CaseOpen[CaseLevel] < 1) {
        CaseSkip[CaseLevel] = 1;
        return;
    }
    bool taken = true;
    if (code == kCase) {
        const ChoiceMenu& m = Menus[CurrentMenuIndex];
        const int s = m.LastPicked >= 0 && m.LastPicked <= ChoiceMenu::kItemCount ? m.LastPicked : 0;
        taken = LeadingNumber(Tokens[1]) == m.PickCount[s];
    } else if (code == kCaseIf) {
        taken = Evaluate(1, TokenCount - 1) != 0;
    }
    if (taken) {
        CaseSkip[CaseLevel] = 0;
        CaseOpen[CaseLevel] = 0;
    } else {
        CaseSkip[CaseLevel] = 1;
    }
}

// Leaves the current menu; inside an if block the block is taken as left.
void Scenario::BreakMenu() {
    if (CurrentMenuIndex < 0 || CurrentMenuIndex >= MenuCount) return;  // no menu: refused
    if (OpenIfCount > 0 && IfDepth > 0) --IfDepth;
    CaseOpen[CaseLevel] = 1;
    CaseSkip[CaseLevel] = 0;
    std::fseek(ScriptFile, Menus[CurrentMenuIndex].EndMenuPosition, SEEK_SET);
    CurrentMenuIndex = -1;
}

// The end procedure: the program is asked to end, the system flags are
// written, and the interpreter is left in the state of a fresh start.
void Scenario::EndGame(std::int32_t v) {
    // The host restores the display, stops the music and ends the
    // application; this thread's terminate flag is set.
    Handover([this] { Host.Session.QuitGame(); });
    // An ending reached completes the game.
    for (int i = kClearEnd1; i < kClearEnd1 + kEndingCount; ++i) {
        if (FlagCache[i] != 0) {
            FlagCache[kClearGame] = 1;
            break;
        }
    }
    Handover([this] { Host.Session.WriteSystemFlags(); });
    // The message window loses its page, its history and its choices.
    Handover([this] { Host.Text.ClearMessageWindow(2); });
    // The music stops with a 1-second fade.
    Handover([this] { Host.Sound.MusicCommand(kMusicStop, "", 1); });
    IfDepth = 0;
    OpenIfCount = 0;
    CallDepth = 0;
    CaseLevel = 0;
    // Only the system flags survive.
    for (int i = 0; i < VariableCount; ++i)
        if (!IsSystemFlagName(Variables[i].Name)) Variables[i].Value = 0;
    for (ChoiceMenu& m : Menus) std::memset(m.PickCount, 0, sizeof m.PickCount);
    SetVariable("systemmode", v);
    CurrentMenuIndex = -1;
    const std::int32_t first = FirstStatementPos();
    std::fseek(ScriptFile, first, SEEK_SET);
    PageStartPos = first;
    PageState = 0;
    // Skip mode off, normal text speed, the text display off, the message
    // window in state 0.
    Host.Text.SetSkipMode(0);
    Handover([this] { Host.Text.SetTextSpeed(false); });
    Handover([this] { Host.Text.SetTextMode(false); });
    Handover([this] { Host.Text.ApplyWindowState(0); });
    // Every overlay layer of pages 0 to 4 goes.
    for (int page = 0; page <= 4; ++page) RemovePageOverlays(page);
    EndArgument = v;
}
