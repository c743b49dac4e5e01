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
// Numbers are a token's leading digits; a signed number may be preceded by
// a separate "-" token. A quoted name loses its first character and a
// closing quote, and is cut to the member that carries it. Statements naming
// a page, layer or table entry outside its table are ignored.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <iterator>

#include "interp/Scenario.h"

namespace {

constexpr int kPageCount = 8;
constexpr int kScriptLayers = 8;  // script layers 0..7
constexpr int kListValues = 10;
constexpr int kFileNameCapacity = 128;
constexpr int kMusicNameCapacity = 16;

inline bool PageInRange(std::int32_t p) { return p >= 0 && p < kPageCount; }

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

std::int32_t Scenario::SignedNumberAt(int& index) const {
    if (index < TokenCount && std::strcmp(Tokens[index], "-") == 0) {
        ++index;
        const std::int32_t v = NumberAt(index++);
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
    }
    return NumberAt(index++);
}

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
    const std::int32_t page = NumberAt(2);
    if (!PageInRange(page)) return;
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, Tokens[3]);
    Handover([&] { Host.Pictures.LoadPage(page, file); });
    Handover([&] { Host.Pictures.SetPageLayer(page, 0, file, 0, 0); });
}

void Scenario::GraphicLayer() {
    const std::int32_t page = NumberAt(2), layer = NumberAt(3);
    if (!PageInRange(page) || layer < 0 || layer >= kScriptLayers) return;
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, Tokens[4]);
    int at = 5;
    const std::int32_t x = SignedNumberAt(at);
    const std::int32_t y = SignedNumberAt(at);
    Handover([&] { Host.Pictures.SetPageLayer(page, layer + 1, file, x, y); });
}

void Scenario::RemovePageOverlays(std::int32_t page) {
    Handover([&] { Host.Pictures.SetPageLayer(page, -1, "", 0, 0); });
}

void Scenario::GraphicLayerClear() {
    const std::int32_t page = NumberAt(3);
    if (PageInRange(page)) RemovePageOverlays(page);
}

void Scenario::GraphicLayerLevel() {
    const std::int32_t page = NumberAt(3), layer = NumberAt(4);
    if (!PageInRange(page) || layer < 0 || layer >= kScriptLayers) return;
    int at = 5;
    const std::int32_t level = SignedNumberAt(at);  // -1: the picture's own alpha
    Handover([&] { Host.Pictures.SetPageLayerOpacity(page, layer + 1, level); });
}

// ---- Copies, clears and transitions ------------------------------------------------

void Scenario::GraphicEffect() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    if (!PageInRange(v[0]) || !PageInRange(v[1])) return;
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
    const std::int32_t page = NumberAt(2);
    if (!PageInRange(page)) return;
    const auto colour = static_cast<std::uint32_t>(NumberAt(3));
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
    ScrollRequest r;
    r.Dst = NumberAt(2);
    r.Src = NumberAt(3);
    if (!PageInRange(r.Dst) || !PageInRange(r.Src)) return;
    r.Axis = strcasecmp(Tokens[4], "slide") == 0 ? 1 : 0;
    int at = 5;
    r.Step = SignedNumberAt(at);
    if (TokenCount > 7) r.Area = TRect{NumberAt(at), NumberAt(at + 1), NumberAt(at + 2), NumberAt(at + 3)};
    Handover([&] { Host.Pictures.ScrollPicture(r); });
}

void Scenario::GraphicCopy() {
    const std::int32_t dst = NumberAt(2), src = NumberAt(3);
    if (!PageInRange(dst) || !PageInRange(src)) return;
    Handover([&] { Host.Pictures.CopyPage(dst, src); });
}

void Scenario::GraphicCopy2() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    if (!PageInRange(v[0]) || !PageInRange(v[3])) return;
    const BlockCopy block{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
    Handover([&] { Host.Pictures.CopyBlock(block); });
}

void Scenario::GraphicPage() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    if (!PageInRange(v[0]) || !PageInRange(v[1])) return;
    const PageView view{v[0], v[1], v[2], v[3], v[4], v[5]};
    Handover([&] { Host.Pictures.SetPageView(view); });
}

// ---- Captions --------------------------------------------------------------------

void Scenario::GraphicPrint() {
    const std::int32_t page = NumberAt(2), y = NumberAt(3);
    const auto x = static_cast<std::int32_t>(static_cast<std::uint32_t>(NumberAt(4)) * 8u);
    char text[kRequestTextCapacity];
    CopyQuoted(text, sizeof text, Tokens[5]);
    Handover([&] { Host.Pictures.TypeCaption(page, x, y, text); });
}

void Scenario::GraphicPrintc() {
    const std::int32_t page = NumberAt(2), y = NumberAt(3);
    char text[kRequestTextCapacity];
    CopyQuoted(text, sizeof text, Tokens[4]);
    // Centred in 8-pixel half-width cells.
    const std::int32_t x = 320 - 4 * static_cast<std::int32_t>(std::strlen(text));
    Handover([&] { Host.Pictures.TypeCaption(page, x, y, text); });
}

// ---- Waits -------------------------------------------------------------------------

// A click on a region of the map ends the wait; clicks on region 0 do not.
// Skip mode does not end it, and no menu is offered meanwhile.
void Scenario::GraphicMap() {
    char variable[kTokenCapacity];
    std::strcpy(variable, Tokens[3]);
    char file[kFileNameCapacity];
    CopyQuoted(file, sizeof file, Tokens[2]);
    Reader.ClickedRegion = 0;
    Reader.RegionWait = 1;
    Handover([&] { Host.Pictures.LoadClickMap(file); });
    while (Reader.ClickedRegion == 0 && !Terminated() && !EndRequested) Reader.BeginRegionWait();
    if (Reader.ClickedRegion != 0) SetVariable(variable, Reader.ClickedRegion);
}

void Scenario::KeySense() {
    char variable[kTokenCapacity];
    std::strcpy(variable, Tokens[2]);
    WaitForUser(Wait::AnyClick);
    SetVariable(variable, 1);
}

// ---- Music, scenes and the title menu -------------------------------------------------

void Scenario::MusicLoad() {
    char name[kMusicNameCapacity];
    CopyQuoted(name, sizeof name, Tokens[2]);
    Handover([&] { Host.Sound.MusicCommand(kMusicOpen, name, 0); });
}

void Scenario::MusicOn() { Handover([this] { Host.Sound.MusicCommand(kMusicPlay, "", 0); }); }

void Scenario::MusicOff() {
    const std::int32_t seconds = NumberAt(2);
    Handover([&] { Host.Sound.MusicCommand(kMusicStop, "", seconds); });
}

void Scenario::MusicEffect() {
    const std::int32_t n = NumberAt(2);
    if (n < 0 || n >= static_cast<std::int32_t>(std::size(kEffectFiles))) return;
    Handover([&] { Host.Sound.SoundCommand(kSoundOpen, kEffectFiles[n]); });
    Handover([this] { Host.Sound.SoundCommand(kSoundPlay, ""); });
}

void Scenario::CallStatement() {
    const std::int32_t scene = NumberAt(1);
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
