// SPDX-License-Identifier: GPL-3.0-or-later
// TMessageWindow: construction, the drawing surface and the typing of text.
// The input side (choices, buttons, history scrolling, wait mark) is in
// MessageInput.cpp.
#include "text/MessageWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "resources/Bitmaps.h"

namespace {

constexpr int kCell = Glyphs::kCell;

// Copies at most 79 bytes of text and the NUL.
void CopyLine(char (&line)[TMessageWindow::kLineBytes], const char* text) {
    const std::size_t n = text ? strnlen(text, TMessageWindow::kLineBytes - 1) : 0;
    std::memcpy(line, text, n);
    line[n] = 0;
}

TRect Moved(const TRect& r, int dx, int dy) { return TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}; }

TRect Intersection(const TRect& a, const TRect& b) {
    return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
}

void Copy(TBitmap& destination, const TRect& destRect, const TBitmap& source, const TRect& sourceRect,
          TCopyMode mode = TCopyMode::cmSrcCopy) {
    const TCopyMode kept = destination.Canvas.CopyMode;
    destination.Canvas.CopyMode = mode;
    destination.Canvas.CopyRect(destRect, source.Canvas, sourceRect);
    destination.Canvas.CopyMode = kept;
}

}  // namespace


TMessageWindow::TMessageWindow(const TRect& rect, const char* folder) : WindowRect(rect) {
    const int w = rect.Width(), h = rect.Height();
    ClientBounds = TRect{0, 0, w, h};
    ButtonColumn = TRect{w - 14, 4, w - 4, h - 4};
    CloseButtonRect = TRect{w - 14, 4, w - 4, 14};
    BackButtonRect = TRect{w - 14, 14, w - 4, 49};
    ForwardButtonRect = TRect{w - 14, 49, w - 4, 84};
    for (int i = 0; i < kChoices; ++i) {
        const int left = i <= 3 ? 8 : (w - 8) / 2 + 8;
        const int top = (i % 4) * 16 + 10;
        ChoiceRect[i] = TRect{left, top, left + (w - 8) / 2, top + 16};
        ChoiceValue[i] = -1;
        ChoiceState[i] = ChoicePrevState[i] = 0xFF;
    }
    // Black, as a new bitmap is.
    for (TMyGraphic* p : {&Face, &Panel, &SavedBackground, &TextLayer}) p->SetSize(w, h);
    for (TMyGraphic* p : {&GlyphCell, &CellBackground}) p->SetSize(26, 26);
    for (TMyGraphic* p : {&CornerCopy, &MarkCell}) p->SetSize(16, 16);
    LoadBitmapResource("BUTTON", ButtonImages);

    const std::string base = folder ? folder : "";
    const std::string glyphPath = base + "gothic2.dat";
    GlyphFile = OpenFile(glyphPath.c_str(), "rb");
    // Without its glyphs the story's text is drawn as empty boxes: say so once.
    long size = -1;
    if (GlyphFile && std::fseek(GlyphFile, 0, SEEK_END) == 0) size = std::ftell(GlyphFile);
    if (!GlyphFile)
        std::fprintf(stderr, "kador: %s is missing: the text shows as empty boxes\n", glyphPath.c_str());
    else if (size < Glyphs::kFileBytes)
        std::fprintf(stderr, "kador: %s is short (%ld of %ld bytes): some text shows as empty boxes\n",
                     glyphPath.c_str(), size, Glyphs::kFileBytes);
}

TMessageWindow::~TMessageWindow() {
    if (GlyphFile) std::fclose(GlyphFile);
}

void TMessageWindow::AttachWindow(MessageWindowHost& host) {
    Host = &host;
    FormCanvas = &host.Window().Canvas();
}

// ---- Set-up and drawing surface ----------------------------------------------------

void TMessageWindow::Show() {
    if (DisplayState < 2) DisplayState += 2;
}

void TMessageWindow::Hide() {
    if (DisplayState > 1) DisplayState -= 2;
}

void TMessageWindow::SetState(std::int32_t state) { DisplayState = state; }

void TMessageWindow::SetDisplayOffset(int x, int y) {
    OffsetX = x;
    OffsetY = y;
}

// A rectangle of source straight onto the main window at a page position.
void TMessageWindow::PresentRect(const TBitmap& source, const TRect& sourceRect, int pageX, int pageY) {
    if (!FormCanvas) return;
    const TRect dest{pageX + OffsetX, pageY + OffsetY, pageX + OffsetX + sourceRect.Width(),
                     pageY + OffsetY + sourceRect.Height()};
    Copy(FormCanvas->Bitmap(), dest, source, sourceRect);
}

void TMessageWindow::CopyOntoTarget(const TBitmap& source, const TRect& sourceRect, int pageX, int pageY) {
    if (!Target) return;
    Copy(*Target, TRect{pageX, pageY, pageX + sourceRect.Width(), pageY + sourceRect.Height()}, source, sourceRect);
}

// An area of Target (page coordinates) to the main window.
void TMessageWindow::PresentTargetArea(const TRect& pageRect) {
    if (Target) PresentRect(*Target, pageRect, pageRect.Left, pageRect.Top);
}

void TMessageWindow::CaptureBackground(TBitmap* page) {
    Target = page;
    if (!page) return;
    const int w = ClientBounds.Right, h = ClientBounds.Bottom;
    Copy(SavedBackground, ClientBounds, *page, WindowRect);
    Copy(Panel, ClientBounds, *page, WindowRect);
    // Brightness of the middle column and the middle line: a bright picture
    // gets the darker panel, so that white text still stands out.
    std::uint64_t sum = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* p = Panel.ScanLine(y) + 3 * (w / 2);
        sum += std::uint64_t{p[0]} + p[1] + p[2];
    }
    if (const std::uint8_t* line = Panel.ScanLine(h - 1 - h / 2))
        for (int x = 0; x < 3 * w; ++x) sum += line[x];
    const int level = sum > std::uint64_t{510} * static_cast<std::uint64_t>(w + h) ? 64 : 128;
    BGraphic::ShadePanel(Panel, level);
    Copy(CornerCopy, TRect{0, 0, 16, 16}, Panel, TRect{w - 16, h - 16, w, h});
}

void TMessageWindow::RestoreBackground(int present) {
    if (DisplayState < 2 || !Target) return;
    CopyOntoTarget(SavedBackground, ClientBounds, WindowRect.Left, WindowRect.Top);
    if (present == 1) PresentTargetArea(WindowRect);
}

void TMessageWindow::Refresh(int present) {
    if (DisplayState < 2) return;
    Copy(Face, ClientBounds, Panel, ClientBounds);
    Copy(Face, ClientBounds, TextLayer, ClientBounds, TCopyMode::cmSrcPaint);
    if (!Target) return;
    CopyOntoTarget(Face, ClientBounds, WindowRect.Left, WindowRect.Top);
    if (present == 1) PresentTargetArea(WindowRect);
}

void TMessageWindow::Clear(int mode) {
    if (mode == 2) {
        std::memset(History, 0, sizeof History);
        std::memset(ChoiceText, 0, sizeof ChoiceText);
        std::memset(ChoiceState, 0xFF, sizeof ChoiceState);
        std::memset(ChoicePrevState, 0xFF, sizeof ChoicePrevState);
    }
    LineCount = 0;
    ChoiceCount = 0;
    TextLayer.Fill(0);
    if (mode == 0 || !Target) return;
    CopyOntoTarget(Panel, ClientBounds, WindowRect.Left, WindowRect.Top);
    if (DisplayState >= 2) PresentTargetArea(WindowRect);
}

// ---- Text ------------------------------------------------------------------------------

void TMessageWindow::DrawGlyph(int index, int style) {
    if (GlyphFile && index >= 0) {
        CachedGlyph& cached = GlyphCache[index % kCachedGlyphs];
        if (cached.Index != index) {
            Glyphs::ReadGlyph(GlyphFile, index, ShadePlane, InkPlane);
            std::memcpy(cached.Shade, ShadePlane, sizeof ShadePlane);
            std::memcpy(cached.Ink, InkPlane, sizeof InkPlane);
            cached.Index = index;
        } else {
            std::memcpy(ShadePlane, cached.Shade, sizeof ShadePlane);
            std::memcpy(InkPlane, cached.Ink, sizeof InkPlane);
        }
    } else {
        Glyphs::ReadGlyph(GlyphFile, index, ShadePlane, InkPlane);
    }
    Glyphs::DrawGlyphCell(ShadePlane, InkPlane, style, CellBackground, GlyphCell);
}

int TMessageWindow::PageCharacters() const {
    int n = 0;
    for (int i = 0; i < LineCount && i < kHistoryLines; ++i)
        n += static_cast<int>(strnlen(History[kHistoryLines - 1 - i], kLineBytes)) / 2;
    return n;
}

void TMessageWindow::PrintLine(const char* text, bool fromHistory) {
    if (!text) text = "";
    if (!fromHistory) {
        BacklogScroll = 0;
        if (LineCount == 0 || LineCount == 4) {
            // A new page: an empty separator line in the history.
            std::memmove(History[0], History[1], sizeof History - sizeof History[0]);
            History[kHistoryLines - 1][0] = 0;
            Clear(ClearPanel);
        }
        std::memmove(History[0], History[1], sizeof History - sizeof History[0]);
        CopyLine(History[kHistoryLines - 1], text);
    }
    const int line = LineCount;
    if (line == 0 || line >= 4) Clear(ClearPanel);
    int x = 8;
    if (text[0] == '$' && text[1] == '$') {
        const int length = static_cast<int>(std::strlen(text));
        x = 8 + 20 * ((37 - length / 2) / 2);
        text += 2;
    }
    DrawCells(text, x, 20 * line + 10, 0, true);
}

void TMessageWindow::NextLine() {
    if (LineCount != 4) ++LineCount;
}

void TMessageWindow::PrintAt(const char* text, int x, int y, int style) {
    if (text) DrawCells(text, x, y, style, false);
}

// The character loop of PrintLine (typed: onto Target and the window when
// shown, with the typing pause) and of PrintAt (onto the window only).
void TMessageWindow::DrawCells(const char* text, int x, int y, int style, bool typed) {
    const TRect cellRect{0, 0, kCell, kCell};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        if (!Glyphs::IsLeadByte(*p)) {
            HalfWidthCharacter();
            ++p;
            continue;
        }
        // A lead byte cut off by the end of the text has no character.
        if (p[1] == 0) break;
        const int index = Glyphs::GlyphIndex(p[0], p[1]);
        p += 2;
        const TRect cell{x, y, x + kCell, y + kCell};
        Copy(CellBackground, cellRect, Panel, cell);
        GlyphCell.Fill(0);
        DrawGlyph(index, style);
        Copy(TextLayer, cell, GlyphCell, cellRect);
        // What leaves the work cell stays inside the window: a cell that
        // reaches past its edge (the bottom line, a long line) is cut there.
        const TRect shown = Intersection(cell, ClientBounds);
        const TRect part = Moved(shown, -x, -y);
        const bool visible = shown.Width() > 0 && shown.Height() > 0;
        if (!typed) {
            if (visible) PresentRect(GlyphCell, part, WindowRect.Left + shown.Left, WindowRect.Top + shown.Top);
        } else if (DisplayState >= 2) {
            if (visible) {
                CopyOntoTarget(CellBackground, part, WindowRect.Left + shown.Left, WindowRect.Top + shown.Top);
                PresentRect(CellBackground, part, WindowRect.Left + shown.Left, WindowRect.Top + shown.Top);
            }
            const TextPace* pace = Host ? &Host->TypingPace() : nullptr;
            if (pace && !pace->SkipMode && !pace->RestOfPageAtOnce) {
                // Between glyphs the event loop's wake-ups are served (an
                // end signal is answered at once); the reader's clicks and
                // keys wait for the line's end, as they always did, unless
                // the reader wants a click to show the page.
                const std::uint32_t pause = pace->CharacterPause();
                if (pause > 0 && pace->ClickShowsPage) Clock::SleepServingAllEvents(pause);
                else if (pause > 0) Clock::SleepServingEvents(pause);
            }
        }
        x += kCell;
    }
}

// A half-width byte cannot be drawn and ends the program. The box is shown
// once; the host then ends the program through the interpreter's end
// procedure, so the system flags are still written.
void TMessageWindow::HalfWidthCharacter() {
    if (HalfWidthReported) return;
    HalfWidthReported = true;
    if (Host) Host->Window().SetFormStyle(TFormStyle::fsNormal);
    ShowMessage("半角文字は表示できません。");
    if (Host) Host->UnprintableCharacter();
    else if (Application) Application->Terminate();
}
