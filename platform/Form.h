// SPDX-License-Identifier: GPL-3.0-or-later
// TForm: the program's one window. It owns the window canvas, a 24-bit
// bitmap the size of the client area; whatever is drawn on the canvas
// appears in the window, scaled to the window's size with the aspect kept.
// Mouse and key events reach the handlers in client coordinates (the canvas's
// pixels) and Windows virtual-key codes.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Internal.h"
#include "platform/Types.h"

class TPopupMenu;

enum class TBorderStyle { bsToolWindow, bsNone };
enum class TFormStyle { fsNormal, fsStayOnTop };
enum class TWindowState { wsNormal, wsMaximized };
// How a window larger than the canvas shows it: pixels repeated, filtered
// (bilinear), or repeated a whole number of times with a black border.
enum class TScaleFilter { sfNearest, sfSmooth, sfInteger };

class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    // ---- Window -------------------------------------------------------------
    void SetCaption(const std::string& utf8);
    // Client area in canvas pixels; the canvas is resized (and cleared to Color).
    void SetClientSize(int w, int h);
    int ClientWidth() const;
    int ClientHeight() const;
    // Window size = client size x n (n >= 1) until the user resizes it.
    void SetScale(int n);
    void CenterOnScreen();
    int Left() const;
    int Top() const;
    void SetPosition(int left, int top);
    void SetBorderStyle(TBorderStyle s);
    void SetFormStyle(TFormStyle s);
    TFormStyle FormStyle() const;
    // wsMaximized: full screen on the window's monitor (the display's mode
    // is never changed); wsNormal: back to the window it was.
    void SetWindowState(TWindowState s);
    bool FullScreen() const;
    // The window's own size (the client area as the desktop shows it).
    int WindowWidth() const;
    int WindowHeight() const;
    void SetWindowSize(int w, int h);
    // Bits per pixel of the desktop the window is on.
    int ScreenBitsPerPixel() const;
    // Width of the desktop the window is on, in pixels.
    int ScreenWidth() const;
    // The room the desktop gives windows on the window's screen (without
    // panels), in pixels; 640 x 480 when there is no screen.
    void AvailableScreenSize(int& width, int& height) const;

    void Show();
    // Closes the window: FormCloseQuery, FormClose, then the application ends.
    void Close();
    bool Visible() const;

    TColor Color = clBlack;
    TPopupMenu* PopupMenu = nullptr;

    // The window canvas. Drawing on it marks the area for repaint.
    TCanvas& Canvas();
    TBitmap& WindowBitmap();

    // A piece of one canvas line: columns [Left, Right) of line Y.
    struct LinePiece {
        int Y = 0, Left = 0, Right = 0;
    };
    // Says which pixels the last change of the canvas really changed, when
    // they are a scattered part of the rectangle it reported: count pieces,
    // each clipped to that rectangle. Given before anything else changes the
    // canvas, they let the next paint of a window of the canvas's size
    // bring only those pixels over, provided that paint is of that
    // rectangle alone and the window's image holds the paint before;
    // otherwise the whole rectangle is painted. Any other change or paint
    // forgets them.
    void NarrowLastChange(const LinePiece* pieces, std::size_t count);
    // Writes the pixels of one piece onto the canvas (and whatever else it keeps).
    using PieceDrawer = void (*)(void* context, const LinePiece& piece);
    // A change of area made of count pieces, drawn and painted at once: a
    // window of the canvas's size that can bring over the pieces alone has
    // each piece drawn and taken into its image while the piece's pixels
    // are fresh; any other window has them all drawn and then painted as
    // any change. Every piece is drawn when this returns.
    void DrawPieces(const TRect& area, const LinePiece* pieces, std::size_t count, PieceDrawer draw, void* context);

    // Erases the canvas to Color and calls FormPaint at the next paint.
    void Invalidate();
    // Paints what changed on the canvas now.
    void FlushPaint();
    // A window larger than the canvas shows it filtered (bilinear) instead
    // of with its pixels repeated.
    void SetSmoothScaling(bool on);
    void SetScaleFilter(TScaleFilter f);
    TScaleFilter ScaleFilter() const;

    // While a log is set, every window area the form asks to repaint and
    // every area a paint event draws are appended to it, in window pixels.
    struct RepaintLog {
        std::vector<TRect> Requested;
        std::vector<TRect> Painted;
    };
    void SetRepaintLog(RepaintLog* log);
    // What the window shows, drawn by its paint code, as a 24-bit bitmap of
    // the window's size.
    void GrabWindow(TBitmap& out);
    // The same as a PNG file (written as SaveScreenshot writes).
    bool SaveWindowGrab(const char* path);

    // The canvas (or area of it) as a PNG file, written through a fresh file
    // renamed into place; false when it cannot be written.
    bool SaveScreenshot(const char* path) const;
    bool SaveScreenshot(const char* path, const TRect& area) const;

    // ---- Input delivered as the toolkit would (scripted input, tests) --------
    enum class MouseAction { Move, Press, Release };
    // x, y in client coordinates.
    void SendMouse(MouseAction action, TMouseButton button, int x, int y);
    // key: Windows virtual-key code. With an edit box focused the key edits
    // the box (backspace, tab to the next box ...).
    void SendKey(WORD key);
    // Text committed into the focused edit box, as an input method does;
    // false when no box has the focus.
    bool SendText(const std::string& utf8);
    // A key with modifiers held (ssShift, ssCtrl, ssAlt), pressed and released.
    void SendKey(WORD key, TShiftState shift);
    // A key pressed (down) or released alone: a modifier held across actions.
    void SendKeyState(WORD key, bool down);
    // The mouse wheel turned by steps notches at (x, y): positive away from
    // the reader (up), negative towards.
    void SendWheel(int steps, int x, int y);
    // Whether Control is held now, as the window's key events have told it
    // (a window that loses the focus forgets it).
    bool ControlHeld() const;

    // ---- Notices, icon, raising ---------------------------------------------
    // A short line of text over the top left of the window for ms
    // milliseconds. It is drawn by the toolkit over the canvas, never into
    // it: screenshots and the pictures do not show it.
    void ShowNotice(const std::string& utf8, int ms);
    // The notice shown now, empty when none.
    std::string Notice() const;
    // Adds a picture (PNG bytes) of one size to the window's icon (and the
    // application's, which its dialogs take); false when they are no picture.
    bool AddIconPicture(const unsigned char* png, std::size_t size);
    // The widths of the icon's pictures.
    std::vector<int> IconSizes() const;
    // Brings the window to the front of the desktop and gives it the focus.
    void BringToFront();
    // Client coordinates to the desktop's.
    void ClientToScreen(int x, int y, int& screenX, int& screenY) const;

    // Runs FormCreate (the entry point calls it once the form is constructed).
    void DoCreate();
    // Runs FormDestroy once; later calls do nothing.
    void DoDestroy();

    // ---- Handlers (run on the GUI thread) -----------------------------------
    virtual void FormCreate() {}
    virtual void FormPaint() {}
    virtual void FormMouseDown(TMouseButton button, TShiftState shift, int X, int Y) {}
    virtual void FormMouseUp(TMouseButton button, TShiftState shift, int X, int Y) {}
    virtual void FormMouseMove(TShiftState shift, int X, int Y) {}
    virtual void FormKeyDown(WORD& Key, TShiftState shift) {}
    virtual void FormKeyUp(WORD Key, TShiftState shift) {}
    // The wheel turned by steps whole notches (positive: up), at (X, Y).
    virtual void FormMouseWheel(int steps, TShiftState shift, int X, int Y) {}
    // The window became the active one (true) or lost that (false).
    virtual void FormActivate(bool active) {}
    // Asked on a right-button release, after FormMouseUp, while the pop-up
    // menu's AutoPopup is set: false keeps the menu closed this once.
    virtual bool PopupOnRelease() { return true; }
    virtual void FormCloseQuery(bool& CanClose) {}
    virtual void FormClose() {}
    virtual void FormDestroy() {}

    struct Impl;

private:
    friend struct Impl;
    friend void* platform_internal::FormWidgetOf(TForm& form);
    friend void platform_internal::ClientToWidget(TForm& form, const TRect& r, int& x, int& y, int& w, int& h);
    Impl* P;
    bool Destroyed = false;
};
