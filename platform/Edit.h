// SPDX-License-Identifier: GPL-3.0-or-later
// TEdit: a one-line edit box on the window (the name entry's boxes). Its text
// is Shift_JIS as the game keeps it; the box is the toolkit's own, so the
// desktop's input method types Japanese into it. Positions and sizes are in
// client coordinates and follow the window's scale.
#pragma once
#include <string>

#include "platform/Bitmap.h"
#include "platform/Form.h"

class TEdit {
public:
    // A hidden box on the window.
    explicit TEdit(TForm& owner);
    ~TEdit();
    TEdit(const TEdit&) = delete;
    TEdit& operator=(const TEdit&) = delete;

    // Shift_JIS text; setting it leaves Modified as it is.
    std::string Text() const;
    void SetText(const std::string& sjis);
    // Set whenever the reader changes the text; the program clears it.
    bool Modified = false;
    // Longest text in Shift_JIS bytes; of an edit that would pass it only
    // the characters that fit are kept.
    int MaxLength = 0;

    // Looks: the font (name, height in client pixels, colour) and the
    // background colour; a box without a border or 3-D frame. Applied by
    // SetBounds and ApplyLooks.
    TFont Font;
    TColor Color = clWhite;
    void ApplyLooks();

    void SetBounds(int left, int top, int width, int height);
    int Left() const { return BoxLeft; }
    int Top() const { return BoxTop; }
    void SetVisible(bool visible);
    bool Visible() const;
    void SetFocus();  // and selects the whole text
    bool Focused() const;

    struct Impl;

private:
    TForm& Owner;
    int BoxLeft = 0, BoxTop = 0, BoxWidth = 0, BoxHeight = 0;
    Impl* P;
};
