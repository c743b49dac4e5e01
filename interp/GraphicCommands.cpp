// SPDX-License-Identifier: GPL-3.0-or-later
// The graphic and system commands: their arguments parsed and their
// operations handed to the host.
//
//   graphic draw page "file"                    picture into a page (layer 0)
//   graphic layer page layer "file" [-]x [-]y   an overlay (script layer n is layer n + 1)
//   graphic layer clear page                    every overlay removed
//   graphic layer level page layer [-]level     an overlay's opacity
//   graphic effect dst, src, type, mode         a transition (expressions)
//   graphic cls page colour / cls               a page filled / the message window cleared
//   graphic scroll dst src tilt|slide [-]step [l t r b]
//   graphic copy dst src                        a page copy
//   graphic copy2 dst, dx, dy, src, sx, sy, w, h   a block copy (expressions)
//   graphic page p, q, x, y, w, h               page p views a rectangle of page q's picture
//   graphic print page y x "text" / printc page y "text"   a caption
//   graphic map "file" variable                 a wait for a click on a region
//   call n / music load "name" | on | off s | effect n / key sense variable
//   logo / staffroll / startmenu
//
// Each handler finds its arguments by its row's layout in the command
// table. Numbers are a token's leading digits; a signed number may be
// preceded by a separate "-" token. A quoted name loses its first character
// and a closing quote, and is cut to the member that carries it. Statements
// naming a page, layer or table entry outside its table are ignored.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "interp/Scenario.h"

namespace {

constexpr int kListValues = 10;
constexpr int kFileNameCapacity = 128;
constexpr int kMusicNameCapacity = 16;

// A quoted token without its first character and a closing quote, cut after
// the last whole character that fits capacity - 1 bytes.
void CopyQuoted(char* out, int capacity, const char* token) {
    const char* text = token[0] ? token + 1 : token;
    int n = static_cast<int>(std::strlen(text));
    if (n > 0 && text[n - 1] == '"') --n;
    CopyCut(out, capacity, text, n);
}

}  // namespace

const char* const kEffectFiles[kEffectCount] = {"click2.wav", "Canvas.wav", "Car.wav",    "Class.wav",
                                                "Fire.wav",   "Foot1.wav",  "Foot2.wav",  "Knife.wav",
                                                "Knock1.wav", "Knock2.wav", "se.wav",     "Tel.wav"};

std::int32_t Scenario::NumberAt(int index) const {
    return index >= 0 && index < TokenCount ? LeadingNumber(Tokens[index]) : 0;
}

bool Scenario::Arguments(int code, ArgumentSpans& a) const {
    const CommandRow& row = CommandOf(code);
    const ArgLayout& layout = row.Args;
    a = row.Locate(Tokens, CommaAfter, TokenCount);
    if (layout.Commas) return true;  // expressions: checked once evaluated
    for (int i = 0; i < layout.Count; ++i)
        if (a.Given(i) && !ArgumentFits(layout.Kinds[i], ArgumentNumber(a, i))) return false;
    return true;
}

std::int32_t Scenario::ArgumentNumber(const ArgumentSpans& a, int i) const {
    if (!a.Given(i)) return 0;
    if (std::strcmp(Tokens[a.First[i]], "-") == 0) {
        const std::int32_t v = a.Last[i] > a.First[i] ? NumberAt(a.Last[i]) : 0;
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
    }
    return NumberAt(a.First[i]);
}

const char* Scenario::ArgumentToken(const ArgumentSpans& a, int i) const {
    return a.Given(i) ? Tokens[a.First[i]] : "";
}

namespace {

// Whether the values of a comma list fit the kinds of its layout.
bool ListFits(int code, const std::int32_t (&values)[kListValues]) {
    const ArgLayout& layout = Scenario::CommandOf(code).Args;
    for (int i = 0; i < layout.Count && i < kListValues; ++i)
        if (!ArgumentFits(layout.Kinds[i], values[i])) return false;
    return true;
}

}  // namespace

int Scenario::ReadExpressionList(int first, std::int32_t (&values)[10]) {
    int count = 0, start = first;
    for (int i = 0; i < kListValues; ++i) values[i] = 0;
    for (int i = first; i < TokenCount && count < kListValues; ++i) {
        if (!CommaAfter[i] && i != TokenCount - 1) continue;
        values[count++] = Evaluate(start, i);
        start = i + 1;
    }
    return count;
}

void Scenario::MarkScreenReady() {
    // On the GUI thread, where the paint handler reads it.
    Handover([this] { ScreenReady = 1; });
}

// ---- Pictures and layers --------------------------------------------------------

void Scenario::GraphicDraw() {
    ArgumentSpans a;
    if (!Arguments(kGraphicDraw, a)) return;
    const std::int32_t page = ArgumentNumber(a, 0);
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, ArgumentToken(a, 1));
    Handover([&] { Host.Pictures.LoadPage(page, file); });
    Handover([&] { Host.Pictures.SetPageLayer(page, 0, file, 0, 0); });
}

void Scenario::GraphicLayer() {
    ArgumentSpans a;
    if (!Arguments(kGraphicLayer, a)) return;
    const std::int32_t page = ArgumentNumber(a, 0), layer = ArgumentNumber(a, 1);
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, ArgumentToken(a, 2));
    const std::int32_t x = ArgumentNumber(a, 3), y = ArgumentNumber(a, 4);
    Handover([&] { Host.Pictures.SetPageLayer(page, layer + 1, file, x, y); });
}

void Scenario::RemovePageOverlays(std::int32_t page) {
    Handover([&] { Host.Pictures.SetPageLayer(page, -1, "", 0, 0); });
}

void Scenario::GraphicLayerClear() {
    ArgumentSpans a;
    if (Arguments(kGraphicLayerClear, a)) RemovePageOverlays(ArgumentNumber(a, 0));
}

void Scenario::GraphicLayerLevel() {
    ArgumentSpans a;
    if (!Arguments(kGraphicLayerLevel, a)) return;
    const std::int32_t page = ArgumentNumber(a, 0), layer = ArgumentNumber(a, 1);
    const std::int32_t level = ArgumentNumber(a, 2);  // -1: the picture's own alpha
    Handover([&] { Host.Pictures.SetPageLayerOpacity(page, layer + 1, level); });
}

// ---- Copies, clears and transitions ------------------------------------------------

void Scenario::GraphicEffect() {
    std::int32_t v[kListValues];
    ReadExpressionList(CommandOf(kGraphicEffect).WordCount(), v);
    if (!ListFits(kGraphicEffect, v)) return;
    const std::int32_t dst = v[0], src = v[1], mode = v[3];
    switch (v[2]) {
    case 0: Handover([&] { Host.Pictures.LineWipe(dst, src, mode); }); return;
    case 1: Handover([&] { Host.Pictures.PatternDissolve(dst, src, mode); }); return;
    case 2: Handover([&] { Host.Pictures.ColourFade(dst, src, mode); }); return;
    case 3: Handover([&] { Host.Pictures.CrossFade(dst, src, mode); }); return;
    case 4: Handover([&] { Host.Pictures.MaskWipe(dst, src, mode); }); return;
    default: Handover([&] { Host.Pictures.StoreEffectOperands(dst, src, mode); }); return;
    }
}

void Scenario::GraphicCls() {
    ArgumentSpans a;
    if (!Arguments(kGraphicCls, a)) return;
    const std::int32_t page = ArgumentNumber(a, 0);
    const auto colour = static_cast<std::uint32_t>(ArgumentNumber(a, 1));
    Handover([&] {
        Host.Pictures.ClearPage(page, colour);
        // The screen has been drawn: from now on the window repaints it.
        if (page == 0) ScreenReady = 1;
    });
    MarkScreenReady();
}

// Page 3 stands for the message window.
void Scenario::ClsStatement() {
    Handover([this] { Host.Pictures.ClearPage(3, 0); });
    MarkScreenReady();
}

void Scenario::GraphicScroll() {
    ArgumentSpans a;
    if (!Arguments(kGraphicScroll, a)) return;
    ScrollRequest r;
    r.Dst = ArgumentNumber(a, 0);
    r.Src = ArgumentNumber(a, 1);
    r.Axis = strcasecmp(ArgumentToken(a, 2), "slide") == 0 ? 1 : 0;
    r.Step = ArgumentNumber(a, 3);
    // The area counts only in a statement of more than 7 tokens, whether or
    // not the step had its "-".
    if (TokenCount > 7)
        r.Area = TRect{ArgumentNumber(a, 4), ArgumentNumber(a, 5), ArgumentNumber(a, 6), ArgumentNumber(a, 7)};
    Handover([&] { Host.Pictures.ScrollPicture(r); });
}

void Scenario::GraphicCopy() {
    ArgumentSpans a;
    if (!Arguments(kGraphicCopy, a)) return;
    const std::int32_t dst = ArgumentNumber(a, 0), src = ArgumentNumber(a, 1);
    Handover([&] { Host.Pictures.CopyPage(dst, src); });
}

void Scenario::GraphicCopy2() {
    std::int32_t v[kListValues];
    ReadExpressionList(CommandOf(kGraphicCopy2).WordCount(), v);
    if (!ListFits(kGraphicCopy2, v)) return;
    const BlockCopy block{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    Handover([&] { Host.Pictures.CopyBlock(block); });
}

void Scenario::GraphicPage() {
    std::int32_t v[kListValues];
    ReadExpressionList(CommandOf(kGraphicPage).WordCount(), v);
    if (!ListFits(kGraphicPage, v)) return;
    const PageView view{v[0], v[1], v[2], v[3], v[4], v[5]};
    Handover([&] { Host.Pictures.SetPageView(view); });
}

// ---- Captions --------------------------------------------------------------------

void Scenario::GraphicPrint() {
    ArgumentSpans a;
    Arguments(kGraphicPrint, a);
    const std::int32_t page = ArgumentNumber(a, 0), y = ArgumentNumber(a, 1);
    const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(ArgumentNumber(a, 2)) * 8u);
    char text[kRequestTextCapacity];
    CopyQuoted(text, sizeof text, ArgumentToken(a, 3));
    Handover([&] { Host.Pictures.TypeCaption(page, x, y, text); });
}

void Scenario::GraphicPrintc() {
    ArgumentSpans a;
    Arguments(kGraphicPrintc, a);
    const std::int32_t page = ArgumentNumber(a, 0), y = ArgumentNumber(a, 1);
    char text[kRequestTextCapacity];
    CopyQuoted(text, sizeof text, ArgumentToken(a, 2));
    // Centred in 8-pixel half-width cells.
    const std::int32_t x = 320 - 4 * static_cast<std::int32_t>(std::strlen(text));
    Handover([&] { Host.Pictures.TypeCaption(page, x, y, text); });
}

// ---- Waits -------------------------------------------------------------------------

// A click on a region of the map ends the wait; clicks on region 0 do not.
// Skip mode does not end it, and no menu is offered meanwhile.
void Scenario::GraphicMap() {
    ArgumentSpans a;
    Arguments(kGraphicMap, a);
    char variable[kTokenCapacity];
    std::strcpy(variable, ArgumentToken(a, 1));
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, ArgumentToken(a, 0));
    Reader.ClickedRegion = 0;
    Reader.RegionWait = 1;
    Handover([&] { Host.Pictures.LoadClickMap(file); });
    while (Reader.ClickedRegion == 0 && !Terminated() && !EndRequested) Reader.BeginRegionWait();
    if (Reader.ClickedRegion != 0) SetVariable(variable, Reader.ClickedRegion);
}

void Scenario::KeySense() {
    ArgumentSpans a;
    Arguments(kKeySense, a);
    char variable[kTokenCapacity];
    std::strcpy(variable, ArgumentToken(a, 0));
    WaitForUser(Wait::AnyClick);
    SetVariable(variable, 1);
}

// ---- Music, scenes and the title menu -------------------------------------------------

void Scenario::MusicLoad() {
    ArgumentSpans a;
    Arguments(kMusicLoad, a);
    char name[kMusicNameCapacity];
    CopyQuoted(name, sizeof name, ArgumentToken(a, 0));
    Handover([&] { Host.Sound.MusicCommand(kMusicOpen, name, 0); });
}

void Scenario::MusicOn() { Handover([this] { Host.Sound.MusicCommand(kMusicPlay, "", 0); }); }

void Scenario::MusicOff() {
    ArgumentSpans a;
    Arguments(kMusicOff, a);
    const std::int32_t seconds = ArgumentNumber(a, 0);
    Handover([&] { Host.Sound.MusicCommand(kMusicStop, "", seconds); });
}

void Scenario::MusicEffect() {
    ArgumentSpans a;
    if (!Arguments(kMusicEffect, a)) return;
    const std::int32_t n = ArgumentNumber(a, 0);
    Handover([&] { Host.Sound.SoundCommand(kSoundOpen, kEffectFiles[n]); });
    Handover([this] { Host.Sound.SoundCommand(kSoundPlay, ""); });
}

void Scenario::CallStatement() {
    ArgumentSpans a;
    Arguments(kCall, a);
    const std::int32_t scene = ArgumentNumber(a, 0);
    Handover([&] { Host.Scenes.PlayCallScene(scene); });
}

void Scenario::StartMenu() {
    const std::int32_t argument = EndArgument;
    EndArgument = 0;
    Handover([&] { TitleChoice = Host.Scenes.ShowTitleMenu(argument); });
    if (TitleChoice == 1) {
        GotoLabel("STAFFROOM");
    } else if (TitleChoice == 2) {
        GotoLabel("SCENES");
    } else if (PendingSeek > 0) {
        // A game loaded from the title menu goes on at its page, text shown.
        std::fseek(ScriptFile, PendingSeek, SEEK_SET);
        PendingSeek = -1;
        Handover([this] { Host.Text.SetTextMode(true); });
    }
}
