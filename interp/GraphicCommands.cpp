// The graphic and system commands: their arguments parsed into the main
// window's members and their operations handed over.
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
#include "screen/ScreenSteps.h"

namespace {

constexpr int kPageCount = 8;
constexpr int kScriptLayers = 8;  // script layers 0..7
constexpr int kListValues = 10;

inline bool PageInRange(std::int32_t p) { return p >= 0 && p < kPageCount; }

// The sound effects of "music effect", by number.
const char* const kEffectFiles[12] = {"click2.wav", "Canvas.wav", "Car.wav",    "Class.wav",
                                      "Fire.wav",   "Foot1.wav",  "Foot2.wav",  "Knife.wav",
                                      "Knock1.wav", "Knock2.wav", "se.wav",     "Tel.wav"};

// A quoted token without its first character and a closing quote, cut after
// the last whole character that fits capacity - 1 bytes.
void CopyQuoted(char* out, int capacity, const char* token) {
    const char* text = token[0] ? token + 1 : token;
    int n = static_cast<int>(std::strlen(text));
    if (n > 0 && text[n - 1] == '"') --n;
    int keep = 0;
    while (keep < n) {
        const int step = IsLeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < n ? 2 : 1;
        if (keep + step > capacity - 1) break;
        keep += step;
    }
    std::memcpy(out, text, static_cast<std::size_t>(keep));
    out[keep] = 0;
}

}  // namespace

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
    Synchronize([this] { ScreenReady = 1; });
}

// ---- Pictures and layers --------------------------------------------------------

void Scenario::GraphicDraw() {
    const std::int32_t page = NumberAt(2);
    if (!PageInRange(page)) return;
    Form.DstPage = page;
    CopyQuoted(Form.RequestFile, sizeof Form.RequestFile, Tokens[3]);
    Handover(&TMainForm::LoadPage);
    Form.DstPage = page;
    Form.SrcPage = 0;
    Form.CaptionX = 0;
    Form.CaptionY = 0;
    Handover(&TMainForm::SetPageLayer);
}

void Scenario::GraphicLayer() {
    const std::int32_t page = NumberAt(2), layer = NumberAt(3);
    if (!PageInRange(page) || layer < 0 || layer >= kScriptLayers) return;
    CopyQuoted(Form.RequestFile, sizeof Form.RequestFile, Tokens[4]);
    int at = 5;
    const std::int32_t x = SignedNumberAt(at);
    const std::int32_t y = SignedNumberAt(at);
    Form.DstPage = page;
    Form.SrcPage = layer + 1;
    Form.CaptionX = x;
    Form.CaptionY = y;
    Handover(&TMainForm::SetPageLayer);
}

// Layer -1 with no file: every overlay layer of the page goes.
void Scenario::RemovePageOverlays(std::int32_t page) {
    Form.DstPage = page;
    Form.SrcPage = -1;
    Form.RequestFile[0] = 0;
    Form.CaptionX = 0;
    Form.CaptionY = 0;
    Handover(&TMainForm::SetPageLayer);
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
    Form.DstPage = page;
    Form.SrcPage = layer + 1;
    Form.CaptionX = level;
    Handover(&TMainForm::SetPageLayerOpacity);
}

// ---- Copies, clears and transitions ------------------------------------------------

void Scenario::GraphicEffect() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    if (!PageInRange(v[0]) || !PageInRange(v[1])) return;
    Form.DstPage = v[0];
    Form.SrcPage = v[1];
    Form.EffectMode = v[3];
    switch (v[2]) {
    case 0: Handover(&TMainForm::LineWipe); return;
    case 1: Handover(&TMainForm::PatternDissolve); return;
    case 2: Handover(&TMainForm::ColourFade); return;
    case 3: Handover(&TMainForm::CrossFade); return;
    case 4: Handover(&TMainForm::MaskWipe); return;
    default: return;
    }
}

void Scenario::GraphicCls() {
    const std::int32_t page = NumberAt(2);
    if (!PageInRange(page)) return;
    Form.DstPage = page;
    Form.ClearColour = static_cast<std::uint32_t>(NumberAt(3));
    Handover(&TMainForm::ClearPage);
    MarkScreenReady();
}

void Scenario::ClsStatement() {
    Form.DstPage = 3;
    Form.ClearColour = 0;
    Handover(&TMainForm::ClearPage);
    MarkScreenReady();
}

void Scenario::GraphicScroll() {
    const std::int32_t dst = NumberAt(2), src = NumberAt(3);
    if (!PageInRange(dst) || !PageInRange(src)) return;
    Form.ScrollAxis = strcasecmp(Tokens[4], "slide") == 0 ? 1 : 0;
    int at = 5;
    Form.ScrollStep = SignedNumberAt(at);
    if (TokenCount <= 7) {
        Form.ScrollArea = TRect{-1, -1, -1, -1};
    } else {
        Form.ScrollArea = TRect{NumberAt(at), NumberAt(at + 1), NumberAt(at + 2), NumberAt(at + 3)};
    }
    Form.DstPage = dst;
    Form.SrcPage = src;
    Handover(&TMainForm::ScrollPicture);
}

void Scenario::GraphicCopy() {
    const std::int32_t dst = NumberAt(2), src = NumberAt(3);
    if (!PageInRange(dst) || !PageInRange(src)) return;
    Form.DstPage = dst;
    Form.SrcPage = src;
    Handover(&TMainForm::CopyPage);
}

void Scenario::GraphicCopy2() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    if (!PageInRange(v[0]) || !PageInRange(v[3])) return;
    Form.DstPage = v[0];
    Form.BlockDstX = v[1];
    Form.BlockDstY = v[2];
    Form.SrcPage = v[3];
    Form.BlockSrcX = v[4];
    Form.BlockSrcY = v[5];
    Form.BlockWidth = v[6];
    Form.BlockHeight = v[7];
    Handover(&TMainForm::CopyBlock);
}

// Page p becomes a view of a rectangle of page q's picture. x and w count
// 8-pixel columns, y and h pixels. Done here: no hand-over.
void Scenario::GraphicPage() {
    std::int32_t v[kListValues];
    ReadExpressionList(2, v);
    const std::int32_t p = v[0], q = v[1];
    if (!PageInRange(p) || !PageInRange(q)) return;
    const std::int64_t x = v[2], y = v[3], w = v[4], h = v[5];
    TRect r = ScreenSteps::ClampRect(x * 8, y, x * 8 + w * 8, y + h);
    const TRect& other = Form.PageRects[q];
    const TMyGraphic& picture = *Form.Pages[q];
    if (other.Bottom < r.Bottom && picture.Height() < r.Bottom) r.Bottom = other.Bottom;
    if (other.Right < r.Right && picture.Width() < r.Right) r.Right = other.Right;
    Form.PageRects[p] = r;
    Form.Pages[p] = Form.Pages[q];
    Form.PageOnWindow[p] = Form.PageOnWindow[q];
}

// ---- Captions --------------------------------------------------------------------

void Scenario::GraphicPrint() {
    Form.DstPage = NumberAt(2);
    Form.CaptionY = NumberAt(3);
    Form.CaptionX = static_cast<std::int32_t>(static_cast<std::uint32_t>(NumberAt(4)) * 8u);
    CopyQuoted(Form.RequestText, sizeof Form.RequestText, Tokens[5]);
    Handover(&TMainForm::TypeCaption);
}

void Scenario::GraphicPrintc() {
    Form.DstPage = NumberAt(2);
    Form.CaptionY = NumberAt(3);
    CopyQuoted(Form.RequestText, sizeof Form.RequestText, Tokens[4]);
    // Centred in 8-pixel half-width cells.
    Form.CaptionX = 320 - 4 * static_cast<std::int32_t>(std::strlen(Form.RequestText));
    Handover(&TMainForm::TypeCaption);
}

// ---- Waits -------------------------------------------------------------------------

// A click on a region of the map ends the wait; clicks on region 0 do not.
// Skip mode does not end it, and no menu is offered meanwhile.
void Scenario::GraphicMap() {
    char variable[kTokenCapacity];
    std::strcpy(variable, Tokens[3]);
    CopyQuoted(Form.RequestFile, sizeof Form.RequestFile, Tokens[2]);
    Handover(&TMainForm::LoadClickMap);
    while (Form.ClickedRegion == 0 && !Terminated() && !EndRequested) {
        Form.SetInputEnabled(1);
        Suspend();
        Form.SetInputEnabled(0);
    }
    if (Form.ClickedRegion != 0) SetVariable(variable, Form.ClickedRegion);
}

void Scenario::KeySense() {
    char variable[kTokenCapacity];
    std::strcpy(variable, Tokens[2]);
    Form.WaitMode = 2;
    WaitForUser();
    SetVariable(variable, 1);
}

// ---- Music, scenes and the title menu -------------------------------------------------

void Scenario::MusicStatement(int code) {
    switch (code) {
    case kMusicLoad:
        CopyQuoted(Form.RequestName, sizeof Form.RequestName, Tokens[2]);
        Form.RequestKind = 0;
        Form.RequestTime = 0;
        Handover(&TMainForm::MusicCommand);
        return;
    case kMusicOn:
    case kMusicOff:
        Form.RequestName[0] = 0;
        Form.RequestKind = code == kMusicOn ? 1 : 2;
        Form.RequestTime = code == kMusicOn ? 0 : NumberAt(2);
        Handover(&TMainForm::MusicCommand);
        return;
    case kMusicEffect: {
        const std::int32_t n = NumberAt(2);
        if (n < 0 || n >= static_cast<std::int32_t>(std::size(kEffectFiles))) return;
        std::snprintf(Form.RequestName, sizeof Form.RequestName, "%s", kEffectFiles[n]);
        Form.RequestKind = 0;
        Handover(&TMainForm::SoundCommand);
        Form.RequestName[0] = 0;
        Form.RequestKind = 1;
        Handover(&TMainForm::SoundCommand);
        return;
    }
    default:
        return;
    }
}

void Scenario::CallStatement() {
    Form.CaptionX = NumberAt(1);
    Handover(&TMainForm::PlayCallScene);
}

void Scenario::StartMenu() {
    Form.RequestKind = EndArgument;
    EndArgument = 0;
    Handover(&TMainForm::ShowTitleMenu);
    if (TitleChoice == 1) {
        GotoLabel("STAFFROOM");
    } else if (TitleChoice == 2) {
        GotoLabel("SCENES");
    } else if (PendingSeek > 0) {
        // A game loaded from the title menu goes on at its page, text shown.
        std::fseek(ScriptFile, PendingSeek, SEEK_SET);
        PendingSeek = -1;
        Form.RequestFlag = 1;
        Handover(&TMainForm::SetTextMode);
    }
}
