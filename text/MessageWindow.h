// SPDX-License-Identifier: GPL-3.0-or-later
// TMessageWindow: the text box at the bottom of the picture. Story text is
// typed into it glyph by glyph, four lines to a page, over a translucent blue
// panel made from the picture underneath; it keeps a 40-line history that two
// buttons scroll, shows up to 8 choice items in two columns, hides itself on
// its close button and animates a mark while the story waits for a click.
//
// Its results go to two places: the page picture it draws into (Target,
// normally the screen picture) and straight onto the main window's canvas.
// Coordinates: "local" is relative to the window's top-left corner, "page"
// is the 640 x 480 picture, "window" adds the main window's display offset.
//
// Everything runs on the GUI thread.
#pragma once
#include <cstdint>
#include <cstdio>

#include "graphics/BGraphic.h"
#include "platform/Form.h"
#include "platform/Types.h"
#include "text/Glyphs.h"
#include "text/TextPace.h"

// What the message window needs of the window it lives in.
class MessageWindowHost {
public:
    virtual ~MessageWindowHost() = default;
    // The window whose canvas the message window draws on; its form style
    // goes to normal before a message box.
    virtual TForm& Window() = 0;
    virtual TextPace& TypingPace() = 0;
    // The history scroll runs while the left button is held.
    virtual bool LeftButtonHeld() const = 0;
    // A choice wait is on and nothing has been picked yet.
    virtual bool ChoicePending() const = 0;
    // A half-width byte was met (its message has been shown): the program
    // must end.
    virtual void UnprintableCharacter() = 0;
};

class TMessageWindow {
public:
    // rect: the window on the page; folder: the game folder (with a trailing
    // separator) holding "gothic2.dat" and "ms1.dat".
    TMessageWindow(const TRect& rect, const char* folder);
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    // The window it lives in. Without one, nothing reaches a window, typing
    // does not pause and the history scroll loops do not run.
    void AttachWindow(MessageWindowHost& host);

    // What Clear clears.
    enum ClearMode : int {
        ClearPage = 0,   // the page's lines and cells
        ClearPanel = 1,  // and the panel painted onto the target
        ClearAll = 2,    // and the history and the choice items
    };
    // The areas HitTest knows (window coordinates).
    enum HitArea : int {
        AreaButtons = 0,  // the column of the three buttons
        AreaBack = 1,
        AreaForward = 2,
        AreaClose = 3,
        AreaWindow = 4,   // the whole window (choices)
        AreaWindowDrag = 5,  // the whole window (a drag over the buttons)
    };

    static constexpr int kHistoryLines = 40;
    static constexpr int kLineBytes = 80;  // 79 bytes of text and the NUL
    static constexpr int kChoices = 8;

    // ---- Geometry (local unless noted) --------------------------------------------
    TRect WindowRect;         // on the page
    TRect ClientBounds;       // (0, 0, W, H)
    TRect ButtonColumn;       // (W-14, 4, W-4, H-4): the three buttons
    TRect CloseButtonRect;    // (W-14, 4, W-4, 14)
    TRect BackButtonRect;     // (W-14, 14, W-4, 49): history back
    TRect ForwardButtonRect;  // (W-14, 49, W-4, 84): history forward
    TRect ChoiceRect[kChoices];  // items 0-3 left column, 4-7 right column
    TRect WaitMarkRect{};     // page coordinates, set by AnimateWaitMark
    int OffsetX = 0, OffsetY = 0;  // the main window's display offset

    // ---- Pictures -------------------------------------------------------------------
    TMyGraphic Face;             // W x H: panel, text and buttons as shown
    TMyGraphic Panel;            // W x H: the picture under the window, shaded blue
    TMyGraphic SavedBackground;  // W x H: the picture under the window as it was
    TMyGraphic TextLayer;        // W x H: the finished cells of the page, black elsewhere
    TMyGraphic GlyphCell, CellBackground;  // 26 x 26 work cells of DrawGlyph
    TMyGraphic CornerCopy;       // 16 x 16: bottom-right of Panel
    TMyGraphic MarkCell;         // 16 x 16: work cell of the wait mark
    TBitmap ButtonImages;        // 30 x 80: the "BUTTON" resource

    // ---- State --------------------------------------------------------------------------
    TBitmap* Target = nullptr;     // page picture drawn into; none at first
    TCanvas* FormCanvas = nullptr;  // the main window's canvas (AttachWindow)
    // 0 and 1 hidden, 2 and 3 shown; bit 0: history scrolling back is off, the
    // buttons are not presented and the first choice does not repaint the panel.
    std::int32_t DisplayState = 0;
    std::int32_t LineCount = 0;  // lines on the current page, 0..4
    // Oldest first; an empty line marks each page start.
    char History[kHistoryLines][kLineBytes] = {};
    std::int32_t BacklogScroll = 0;  // lines scrolled back; 0 = current page
    std::uint8_t BacklogTouched = 0;  // a press landed on ButtonColumn
    char ChoiceText[kChoices][kLineBytes] = {};
    std::int32_t ChoiceValue[kChoices];  // -1: cannot be chosen
    std::uint8_t ChoiceFlag[kChoices] = {};
    std::uint8_t ChoiceState[kChoices];  // 1 normal, 2 highlighted, 0xFF not drawn
    std::uint8_t ChoicePrevState[kChoices];
    std::int32_t ChoiceCount = 0;
    std::int32_t SelectedChoice = -1;  // value of the highlighted item
    std::uint8_t ButtonState[3] = {};  // close, back, forward: 0 raised, 1 pressed
    std::int32_t ButtonDrawn[3] = {-1, -1, -1};
    std::uint8_t PressTracking = 2;  // 0 from a press or drag on the buttons until release
    std::int32_t WaitMarkSet = 0;    // which animation the mark shows
    std::int32_t WaitMarkFrame = 0;  // counts down 7..0, round and round
    std::FILE* GlyphFile = nullptr;  // "gothic2.dat", kept open
    // The planes of the glyph drawn last.
    std::uint8_t ShadePlane[Glyphs::kPlaneBytes] = {};
    std::uint8_t InkPlane[Glyphs::kPlaneBytes] = {};

    // ---- Set-up and drawing surface -------------------------------------------------
    void Show();  // hidden -> shown (adds 2); draws nothing
    void Hide();  // shown -> hidden (subtracts 2); draws nothing
    void SetState(std::int32_t state);
    void SetTarget(TBitmap* target) { Target = target; }
    void SetDisplayOffset(int x, int y);
    // Takes the picture under the window from page (unchanged into
    // SavedBackground, shaded into Panel) and makes page the Target.
    void CaptureBackground(TBitmap* page);
    // When shown: SavedBackground back onto Target; present = 1 also to the window.
    void RestoreBackground(int present);
    // When shown: Face := Panel OR TextLayer, onto Target; present = 1 also to the window.
    void Refresh(int present);
    // A ClearMode: ClearPage resets the page; ClearPanel also paints Panel
    // onto Target; ClearAll also erases the history and the choice items.
    void Clear(int mode);

    // ---- Text --------------------------------------------------------------------------
    // One line of full-width Shift_JIS characters on the current line;
    // fromHistory = false for story text (it goes into the history and starts
    // a page when the last one is full), true for history lines redrawn.
    void PrintLine(const char* text, bool fromHistory);
    void NextLine();  // LineCount + 1, at most 4
    // Characters on the current page (its lines in the history).
    int PageCharacters() const;
    // text at local (x, y) in glyph style, into TextLayer and straight onto
    // the window; Target and DisplayState are not looked at, no pause.
    void PrintAt(const char* text, int x, int y, int style);
    // Glyph index over CellBackground, result also in GlyphCell.
    void DrawGlyph(int index, int style);

    // ---- Choices -----------------------------------------------------------------------
    // Appends an item (beyond 8 ignored) and draws it. A text beginning with
    // two backslashes is shown without them and can never be chosen.
    void AddChoice(const char* text, std::int32_t value, int flag);
    // Keyboard: 0 previous item, 1 same row left column, 2 same row right column, 3 next.
    void MoveChoice(int direction);
    // The mouse moved (window coordinates).
    void TrackMouse(TShiftState shift, int x, int y);
    void RedrawChoices();
    // True when a ChoiceState differs from ChoicePrevState; then copies them over.
    bool ChoicesChanged();

    // ---- Buttons and mouse -----------------------------------------------------------
    // A HitArea, in window coordinates, left and top inclusive; other
    // areas are never hit.
    bool HitTest(int area, int x, int y) const;
    // Left button pressed. A press on back or forward scrolls the history
    // once a step until the main window's LeftButtonDown clears, running a
    // nested message loop.
    void ButtonsDown(TShiftState shift, int x, int y);
    // Mouse released over ButtonColumn.
    void ButtonsUp(TShiftState shift, int x, int y);
    // One step of the history, as each step of the back (back = true) or
    // forward button's loop: one line further back or forward. False when it
    // is at its end (or scrolling back is off) and nothing changed.
    bool ScrollHistory(bool back);
    void DrawButtons(int present);

    // ---- Wait mark -----------------------------------------------------------------------
    // One step of the page-wait animation, straight onto the window.
    void AnimateWaitMark();

private:
    void DrawCells(const char* text, int x, int y, int style, bool typed);
    void HalfWidthCharacter();
    void RedrawHistory(int lines);
    void PressButton(int x, int y);
    void PresentRect(const TBitmap& source, const TRect& sourceRect, int pageX, int pageY);
    void CopyOntoTarget(const TBitmap& source, const TRect& sourceRect, int pageX, int pageY);
    void PresentTargetArea(const TRect& pageRect);

    MessageWindowHost* Host = nullptr;
    bool HalfWidthReported = false;
    // The glyph records read last, each in the slot of its record number
    // modulo kCachedGlyphs: the glyph file is read once for a character a
    // page uses again and again (the file does not change while it is open).
    static constexpr int kCachedGlyphs = 64;
    struct CachedGlyph {
        int Index = -1;  // -1: empty
        std::uint8_t Shade[Glyphs::kPlaneBytes];
        std::uint8_t Ink[Glyphs::kPlaneBytes];
    };
    CachedGlyph GlyphCache[kCachedGlyphs];
};
