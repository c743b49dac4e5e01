// The command table: every statement form of the script language, the code
// the pre-scan and the skipping rules know it by, and the handler that runs
// it. A form with more words comes before its shorter prefix; a statement
// that matches no form is an assignment (or nothing).
#include <strings.h>

#include <cstring>

#include "interp/Scenario.h"

const CommandRow Scenario::Commands[] = {
    {{"graphic", "draw"}, kGraphicDraw, &Scenario::GraphicDraw},                 // page "file": a picture into a page
    {{"graphic", "layer", "clear"}, kGraphicLayerClear, &Scenario::GraphicLayerClear},  // page: every overlay goes
    {{"graphic", "layer", "level"}, kGraphicLayerLevel, &Scenario::GraphicLayerLevel},  // page layer level: an overlay's opacity
    {{"graphic", "layer"}, kGraphicLayer, &Scenario::GraphicLayer},              // page layer "file" x y: an overlay
    {{"graphic", "effect"}, kGraphicEffect, &Scenario::GraphicEffect},           // dst, src, type, mode: a transition
    {{"graphic", "cls"}, kGraphicCls, &Scenario::GraphicCls},                    // page colour: a page filled
    {{"graphic", "scroll"}, kGraphicScroll, &Scenario::GraphicScroll},           // dst src tilt|slide step [l t r b]
    {{"graphic", "copy"}, kGraphicCopy, &Scenario::GraphicCopy},                 // dst src: a page copied
    {{"graphic", "page"}, kGraphicPage, &Scenario::GraphicPage},                 // p, q, x, y, w, h: a view of page q
    {{"graphic", "print"}, kGraphicPrint, &Scenario::GraphicPrint},              // page y x "text": a caption
    {{"graphic", "printc"}, kGraphicPrintc, &Scenario::GraphicPrintc},           // page y "text": a centred caption
    {{"graphic", "copy2"}, kGraphicCopy2, &Scenario::GraphicCopy2},              // dst, dx, dy, src, sx, sy, w, h: a block
    {{"graphic", "map"}, kGraphicMap, &Scenario::GraphicMap},                    // "file" variable: wait for a region
    {{"exec"}, kExec, &Scenario::NoEffect},                                      // no effect
    {{"call"}, kCall, &Scenario::CallStatement},                                 // n: a fixed scene
    {{"print"}, kPrint, &Scenario::PrintStatement},                              // "text": a text line
    {{"printcr"}, kPrintcr, &Scenario::PrintcrStatement},                        // a page end
    {{"text", "wait"}, kTextWait, &Scenario::TextWaitStatement},                 // n: typing delay n x 18 ms
    {{"text", "lwait"}, kTextLwait, &Scenario::TextLwaitStatement},              // n: pause after transitions n x 18 ms
    {{"text", "frame", "on"}, kTextFrameOn, &Scenario::TextFrameOnStatement},    // the text display on
    {{"text", "frame", "off"}, kTextFrameOff, &Scenario::TextFrameOffStatement}, // the text display off
    {{"text", "memo"}, kTextMemo, &Scenario::NoEffect},                          // no effect
    {{"cls"}, kCls, &Scenario::ClsStatement},                                    // the message window cleared
    {{"music", "load"}, kMusicLoad, &Scenario::MusicLoad},                       // "name": a piece opened
    {{"music", "on"}, kMusicOn, &Scenario::MusicOn},                             // the piece plays
    {{"music", "off"}, kMusicOff, &Scenario::MusicOff},                          // seconds: the music fades out
    {{"music", "effect"}, kMusicEffect, &Scenario::MusicEffect},                 // n: a sound effect
    {{"pause"}, kPause, &Scenario::PauseStatement},                              // n: sleep n x 18 ms
    {{"goto"}, kGoto, &Scenario::GotoStatement},                                 // label
    {{"gosub"}, kGosub, &Scenario::GosubStatement},                              // label: a call
    {{"return"}, kReturn, &Scenario::ReturnStatement},                           // back after the last gosub
    {{"key", "sense"}, kKeySense, &Scenario::KeySense},                          // variable: wait for a click
    {{"item"}, kItem, &Scenario::ItemStatement},                                 // "text" | 0: a menu item
    {{"itemif"}, kItemIf, &Scenario::ItemStatement},                             // condition ["text"]: a conditional item
    {{"case"}, kCase, &Scenario::CaseStatement},                                 // n: the branch for the n-th pick
    {{"caseif"}, kCaseIf, &Scenario::CaseIfStatement},                           // condition: a branch
    {{"default"}, kDefault, &Scenario::DefaultStatement},                        // the remaining branch
    {{"break", "menu"}, kBreakMenu, &Scenario::BreakMenu},                       // leave the current menu
    {{"menu"}, kMenu, &Scenario::MenuStatement},                                 // name: a choice menu
    {{"if"}, kIf, &Scenario::IfStatement},                                       // condition [goto | gosub label | return]
    {{"else"}, kElse, &Scenario::NoEffect},                                      // (the skipping rules)
    {{"endif"}, kEndif, &Scenario::NoEffect},                                    // (the skipping rules)
    {{"elseif"}, kElseif, &Scenario::NoEffect},                                  // (the skipping rules)
    {{"restart"}, kRestart, &Scenario::EndStatement},                            // n: the end procedure
    {{"game", "clear"}, kGameClear, &Scenario::GameClearStatement},              // the game is completed
    {{"opening", "clear"}, kOpeningClear, &Scenario::OpeningClearStatement},     // the opening has been seen
    {{"END"}, kEnd, &Scenario::EndStatement},                                    // n: the end procedure
    {{"init"}, kInit, &Scenario::InitStatement},                                 // the system flags file
    {{"macro"}, kMacro, &Scenario::NoEffect},                                    // no effect
    {{"endm"}, kEndm, &Scenario::NoEffect},                                      // no effect
    {{"endmenu"}, kEndmenu, &Scenario::NoEffect},                                // (the pre-scan)
    {{"logo"}, kLogo, &Scenario::LogoStatement},                                 // the logo scene
    {{"staffroll"}, kStaffroll, &Scenario::StaffrollStatement},                  // the staff roll
    {{"startmenu"}, kStartmenu, &Scenario::StartMenu},                           // the title menu
    {{nullptr}, 0, nullptr},
};

// name = expression, or nothing at all.
const CommandRow Scenario::AssignmentRow = {{nullptr}, kAssignment, &Scenario::AssignmentStatement};

namespace {
inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace

const CommandRow& Scenario::FindCommand(const char (*tokens)[kTokenCapacity], int count) {
    if (count <= 0) return AssignmentRow;
    const char* first = tokens[0];
    if (strcasecmp(first, "g") == 0) first = "graphic";
    else if (strcasecmp(first, "t") == 0) first = "text";
    const char lead = Lower(first[0]);
    for (const CommandRow* row = Commands; row->Words[0]; ++row) {
        if (Lower(row->Words[0][0]) != lead || strcasecmp(row->Words[0], first) != 0) continue;
        bool match = true;
        for (int w = 1; w < 3 && row->Words[w]; ++w) {
            if (w >= count || strcasecmp(row->Words[w], tokens[w]) != 0) {
                match = false;
                break;
            }
        }
        if (match) return *row;
    }
    return AssignmentRow;
}

int ClassifyTokens(const char (*tokens)[kTokenCapacity], int count) { return Scenario::FindCommand(tokens, count).Code; }

// ---- The handlers too small for a file of their own ----------------------------------

void Scenario::AssignmentStatement() {
    if (TokenCount >= 2 && Tokens[0][0] && Tokens[0][0] != ':' && strcasecmp(Tokens[0], "int") != 0 &&
        std::strcmp(Tokens[1], "=") == 0)
        SetVariable(Tokens[0], Evaluate(2, TokenCount - 1));
}

void Scenario::GotoStatement() {
    // A jump out of a case branch lets the next choice take a branch again.
    if (CurrentMenuIndex >= 0) CaseOpen[CaseLevel] = 1;
    GotoLabel(Tokens[1]);
}

void Scenario::GosubStatement() { Gosub(Tokens[1]); }
void Scenario::ReturnStatement() { Return(); }
void Scenario::CaseStatement() { CaseBranch(kCase); }
void Scenario::CaseIfStatement() { CaseBranch(kCaseIf); }
void Scenario::DefaultStatement() { CaseBranch(kDefault); }
void Scenario::EndStatement() { EndGame(LeadingNumber(Tokens[1])); }

void Scenario::GameClearStatement() {
    FlagCache[kClearGame] = 1;
    SetVariable("cleargame", 1);
}

void Scenario::OpeningClearStatement() {
    FlagCache[kClearInit] = 1;
    SetVariable("clearinit", 1);
}

void Scenario::LogoStatement() { Handover([this] { Host.Scenes.ShowLogo(); }); }
void Scenario::StaffrollStatement() { Handover([this] { Host.Scenes.PlayStaffRoll(); }); }
