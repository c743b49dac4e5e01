// SPDX-License-Identifier: GPL-3.0-or-later
// The command table: every statement form of the script language, the code
// the pre-scan and the skipping rules know it by, the handler that runs it
// and the synopsis of its arguments. A form with more words comes before its
// shorter prefix; a statement that matches no form is an assignment (or
// nothing).
//
// A synopsis names each argument by a word that says its kind: page, dst and
// src are pages; layer a script layer; sound a sound-effect number;
// "picture", "map", "music", "text" and "caption" quoted names and texts;
// "item" an item text (or 0); variable, label and name (a menu's);
// tilt|slide the axis; condition an expression; jump "goto" label, "gosub"
// label or "return"; the other words are numbers, and "-word" a number that
// may be negated by a "-" token. Commas make a comma list, where every
// argument is an expression; arguments from "[" on may be left out.
#include <strings.h>

#include <cstring>

#include "interp/Scenario.h"

namespace {

struct KindWord {
    const char* Word;
    ArgKind Kind;
};

constexpr KindWord kKindWords[] = {
    {"page", ArgKind::Page},
    {"dst", ArgKind::Page},
    {"src", ArgKind::Page},
    {"layer", ArgKind::Layer},
    {"sound", ArgKind::Effect},
    {"\"picture\"", ArgKind::Picture},
    {"\"map\"", ArgKind::Picture},
    {"\"music\"", ArgKind::Music},
    {"\"text\"", ArgKind::Text},
    {"\"caption\"", ArgKind::Caption},
    {"\"item\"|0", ArgKind::Item},
    {"\"item\"", ArgKind::Item},
    {"variable", ArgKind::Variable},
    {"label", ArgKind::Label},
    {"name", ArgKind::Name},
    {"tilt|slide", ArgKind::Axis},
    {"condition", ArgKind::Condition},
    {"jump", ArgKind::Jump},
    {"-x", ArgKind::Signed},
    {"-y", ArgKind::Signed},
    {"-step", ArgKind::Signed},
    {"-level", ArgKind::Signed},
    // numbers
    {"n", ArgKind::Number}, {"x", ArgKind::Number}, {"y", ArgKind::Number}, {"dx", ArgKind::Number},
    {"dy", ArgKind::Number}, {"sx", ArgKind::Number}, {"sy", ArgKind::Number}, {"w", ArgKind::Number},
    {"h", ArgKind::Number}, {"l", ArgKind::Number}, {"t", ArgKind::Number}, {"r", ArgKind::Number},
    {"b", ArgKind::Number}, {"colour", ArgKind::Number}, {"seconds", ArgKind::Number},
    {"type", ArgKind::Number}, {"mode", ArgKind::Number},
};

constexpr bool SameWord(const char* word, const char* text, int n) {
    for (int i = 0; i < n; ++i)
        if (word[i] != text[i]) return false;
    return word[n] == 0;
}

// A synopsis read into its layout; a word of no kind does not compile.
consteval ArgLayout Layout(const char* synopsis) {
    ArgLayout layout;
    layout.Synopsis = synopsis;
    bool optional = false;
    for (int i = 0; synopsis[i];) {
        const char c = synopsis[i];
        if (c == ' ' || c == ']') {
            ++i;
            continue;
        }
        if (c == ',') {
            layout.Commas = true;
            ++i;
            continue;
        }
        if (c == '[') {
            if (!optional) layout.Required = layout.Count;
            optional = true;
            ++i;
            continue;
        }
        int n = 0;
        while (synopsis[i + n] && synopsis[i + n] != ' ' && synopsis[i + n] != ',' && synopsis[i + n] != ']') ++n;
        bool known = false;
        for (const KindWord& k : kKindWords) {
            if (!SameWord(k.Word, synopsis + i, n)) continue;
            if (layout.Count >= ArgLayout::kMax) throw "a synopsis of more than eight arguments";
            layout.Kinds[layout.Count++] = k.Kind;
            known = true;
            break;
        }
        if (!known) throw "a synopsis word that names no kind of argument";
        i += n;
    }
    if (!optional) layout.Required = layout.Count;
    return layout;
}

constexpr ArgLayout kNoArguments = Layout("");

}  // namespace

const CommandRow Scenario::Commands[] = {
    {{"graphic", "draw"}, kGraphicDraw, &Scenario::GraphicDraw, Layout("page \"picture\"")},  // a picture into a page
    {{"graphic", "layer", "clear"}, kGraphicLayerClear, &Scenario::GraphicLayerClear,
     Layout("page")},  // every overlay goes
    {{"graphic", "layer", "level"}, kGraphicLayerLevel, &Scenario::GraphicLayerLevel,
     Layout("page layer -level")},  // an overlay's opacity, -1 the picture's own
    {{"graphic", "layer"}, kGraphicLayer, &Scenario::GraphicLayer,
     Layout("page layer \"picture\" -x -y")},  // an overlay at (x, y)
    {{"graphic", "effect"}, kGraphicEffect, &Scenario::GraphicEffect,
     Layout("dst, src, type, mode")},  // a transition from src to dst
    {{"graphic", "cls"}, kGraphicCls, &Scenario::GraphicCls, Layout("page colour")},  // a page filled
    {{"graphic", "scroll"}, kGraphicScroll, &Scenario::GraphicScroll,
     Layout("dst src tilt|slide -step [l t r b]")},  // src moved through an area of dst
    {{"graphic", "copy"}, kGraphicCopy, &Scenario::GraphicCopy, Layout("dst src")},  // a page copied
    {{"graphic", "page"}, kGraphicPage, &Scenario::GraphicPage,
     Layout("page, src, x, y, w, h")},  // page shows a rectangle of src's picture
    {{"graphic", "print"}, kGraphicPrint, &Scenario::GraphicPrint, Layout("n y x \"caption\"")},  // a caption
    {{"graphic", "printc"}, kGraphicPrintc, &Scenario::GraphicPrintc, Layout("n y \"caption\"")},  // a centred caption
    {{"graphic", "copy2"}, kGraphicCopy2, &Scenario::GraphicCopy2,
     Layout("dst, dx, dy, src, sx, sy, w, h")},  // a block copied
    {{"graphic", "map"}, kGraphicMap, &Scenario::GraphicMap, Layout("\"map\" variable")},  // wait for a region
    {{"exec"}, kExec, &Scenario::NoEffect, kNoArguments},                              // no effect
    {{"call"}, kCall, &Scenario::CallStatement, Layout("n")},                          // a fixed scene
    {{"print"}, kPrint, &Scenario::PrintStatement, Layout("\"text\"")},               // a text line
    {{"printcr"}, kPrintcr, &Scenario::PrintcrStatement, kNoArguments},                // a page end
    {{"text", "wait"}, kTextWait, &Scenario::TextWaitStatement, Layout("n")},          // typing delay n x 18 ms
    {{"text", "lwait"}, kTextLwait, &Scenario::TextLwaitStatement, Layout("n")},       // after transitions n x 18 ms
    {{"text", "frame", "on"}, kTextFrameOn, &Scenario::TextFrameOnStatement, kNoArguments},     // the text display on
    {{"text", "frame", "off"}, kTextFrameOff, &Scenario::TextFrameOffStatement, kNoArguments},  // the text display off
    {{"text", "memo"}, kTextMemo, &Scenario::NoEffect, kNoArguments},                  // no effect
    {{"cls"}, kCls, &Scenario::ClsStatement, kNoArguments},                            // the message window cleared
    {{"music", "load"}, kMusicLoad, &Scenario::MusicLoad, Layout("\"music\"")},       // a piece opened
    {{"music", "on"}, kMusicOn, &Scenario::MusicOn, kNoArguments},                     // the piece plays
    {{"music", "off"}, kMusicOff, &Scenario::MusicOff, Layout("seconds")},             // the music fades out
    {{"music", "effect"}, kMusicEffect, &Scenario::MusicEffect, Layout("sound")},      // a sound effect
    {{"pause"}, kPause, &Scenario::PauseStatement, Layout("n")},                       // sleep n x 18 ms
    {{"goto"}, kGoto, &Scenario::GotoStatement, Layout("label")},                      // a jump
    {{"gosub"}, kGosub, &Scenario::GosubStatement, Layout("label")},                   // a call
    {{"return"}, kReturn, &Scenario::ReturnStatement, kNoArguments},                   // back after the last gosub
    {{"key", "sense"}, kKeySense, &Scenario::KeySense, Layout("variable")},            // wait for a click
    {{"item"}, kItem, &Scenario::ItemStatement, Layout("\"item\"|0")},                // a menu item
    {{"itemif"}, kItemIf, &Scenario::ItemStatement, Layout("condition [\"item\"]")},  // a conditional item
    {{"case"}, kCase, &Scenario::CaseStatement, Layout("n")},                          // the branch for the n-th pick
    {{"caseif"}, kCaseIf, &Scenario::CaseIfStatement, Layout("condition")},            // a branch
    {{"default"}, kDefault, &Scenario::DefaultStatement, kNoArguments},                // the remaining branch
    {{"break", "menu"}, kBreakMenu, &Scenario::BreakMenu, kNoArguments},               // leave the current menu
    {{"menu"}, kMenu, &Scenario::MenuStatement, Layout("name")},                       // a choice menu
    {{"if"}, kIf, &Scenario::IfStatement, Layout("condition [jump]")},                 // a block, or a jump
    {{"else"}, kElse, &Scenario::NoEffect, kNoArguments},                              // (the skipping rules)
    {{"endif"}, kEndif, &Scenario::NoEffect, kNoArguments},                            // (the skipping rules)
    {{"elseif"}, kElseif, &Scenario::NoEffect, Layout("condition")},                   // (the skipping rules)
    {{"restart"}, kRestart, &Scenario::EndStatement, Layout("[n]")},                   // the end procedure
    {{"game", "clear"}, kGameClear, &Scenario::GameClearStatement, kNoArguments},      // the game is completed
    {{"opening", "clear"}, kOpeningClear, &Scenario::OpeningClearStatement, kNoArguments},  // the opening has been seen
    {{"END"}, kEnd, &Scenario::EndStatement, Layout("[n]")},                           // the end procedure
    {{"init"}, kInit, &Scenario::InitStatement, kNoArguments},                         // the system flags file
    {{"macro"}, kMacro, &Scenario::NoEffect, kNoArguments},                            // no effect
    {{"endm"}, kEndm, &Scenario::NoEffect, kNoArguments},                              // no effect
    {{"endmenu"}, kEndmenu, &Scenario::NoEffect, kNoArguments},                        // (the pre-scan)
    {{"logo"}, kLogo, &Scenario::LogoStatement, kNoArguments},                         // the logo scene
    {{"staffroll"}, kStaffroll, &Scenario::StaffrollStatement, kNoArguments},          // the staff roll
    {{"startmenu"}, kStartmenu, &Scenario::StartMenu, kNoArguments},                   // the title menu
    {{nullptr}, 0, nullptr, kNoArguments},
};

// name = expression, or nothing at all.
const CommandRow Scenario::AssignmentRow = {{nullptr}, kAssignment, &Scenario::AssignmentStatement, kNoArguments};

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

const CommandRow& Scenario::CommandOf(int code) {
    for (const CommandRow* row = Commands; row->Words[0]; ++row)
        if (row->Code == code) return *row;
    return AssignmentRow;
}

// The arguments begin after the form's words. A comma list takes, for each
// argument, the tokens up to one followed by a comma (or the last); the
// other forms take one token an argument, two for "-" and a number, the
// tokens up to the jump word for the condition of "if", and the tokens up
// to a quoted last one for the condition of "itemif".
ArgumentSpans CommandRow::Locate(const char (*tokens)[kTokenCapacity], const std::int32_t* commas, int count) const {
    ArgumentSpans spans;
    int at = WordCount();
    for (int i = 0; i < Args.Count && at < count; ++i) {
        int last = at;
        if (Args.Commas) {
            while (last < count - 1 && !commas[last]) ++last;
        } else {
            switch (Args.Kinds[i]) {
            case ArgKind::Signed:
                if (std::strcmp(tokens[at], "-") == 0 && at + 1 < count) last = at + 1;
                break;
            case ArgKind::Condition: {
                last = count - 1;
                const ArgKind next = i + 1 < Args.Count ? Args.Kinds[i + 1] : ArgKind::Condition;
                if (next == ArgKind::Jump) {
                    for (int t = at; t < count; ++t) {
                        if (strcasecmp(tokens[t], "goto") == 0 || strcasecmp(tokens[t], "gosub") == 0 ||
                            strcasecmp(tokens[t], "return") == 0) {
                            last = t - 1;
                            break;
                        }
                    }
                } else if (next == ArgKind::Item && tokens[count - 1][0] == '"') {
                    last = count - 2;
                }
                break;
            }
            case ArgKind::Jump:
                if (strcasecmp(tokens[at], "return") != 0 && at + 1 < count) last = at + 1;
                break;
            default:
                break;
            }
        }
        if (last >= at) {
            spans.First[i] = at;
            spans.Last[i] = last;
        }
        at = last + 1;
    }
    return spans;
}

// ---- The handlers too small for a file of their own ----------------------------------

void Scenario::AssignmentStatement() {
    if (TokenCount >= 2 && Tokens[0][0] && Tokens[0][0] != ':' && strcasecmp(Tokens[0], "int") != 0 &&
        std::strcmp(Tokens[1], "=") == 0)
        SetVariable(Tokens[0], Evaluate(2, TokenCount - 1));
}

void Scenario::GotoStatement() {
    // A jump out of a case branch lets the next choice take a branch again.
    if (CurrentMenuIndex >= 0) CaseOpen[CaseLevel] = 1;
    ArgumentSpans a;
    Arguments(kGoto, a);
    GotoLabel(ArgumentToken(a, 0));
}

void Scenario::GosubStatement() {
    ArgumentSpans a;
    Arguments(kGosub, a);
    Gosub(ArgumentToken(a, 0));
}

void Scenario::ReturnStatement() { Return(); }
void Scenario::CaseStatement() { CaseBranch(kCase); }
void Scenario::CaseIfStatement() { CaseBranch(kCaseIf); }
void Scenario::DefaultStatement() { CaseBranch(kDefault); }
void Scenario::EndStatement() {
    ArgumentSpans a;
    Arguments(kEnd, a);  // "restart" has the same layout
    EndGame(ArgumentNumber(a, 0));
}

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
