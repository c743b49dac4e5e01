// SPDX-License-Identifier: GPL-3.0-or-later
// The screen on a plain window and a fresh game folder, with the text stage
// whose message window it draws over and the virtual clock, for frame-exact
// checks of the screen operations on the test's own thread (which is the GUI
// thread: the test main owns the application object). The fixture is the
// window the message window lives in.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "screen/Screen.h"
#include "tests/support/TestSupport.h"
#include "text/MessageWindow.h"
#include "text/TextStage.h"

namespace screentest {

// A 24-bit BMP of w x h pixels; colour(x, y) gives 0xRRGGBB for the pixel at
// column x, line y from the top.
std::string Bmp24(int w, int h, const std::function<std::uint32_t(int, int)>& colour);
// A 4-bit BMP of w x h pixels with the given palette index per pixel.
std::string Bmp4(int w, int h, const std::function<int(int, int)>& index);

// Every byte of the picture set from its position and a seed, so that no two
// neighbouring pixels and no two seeds agree.
void FillPattern(TBitmap& b, int seed);
// The pixel at (x, y from the top) as 0xRRGGBB.
std::uint32_t Pixel(const TBitmap& b, int x, int y);
// Byte c (0 blue, 1 green, 2 red) of the pixel at (x, y from the top).
inline int Byte(const TBitmap& b, int x, int y, int c) { return b.ScanLine(y)[x * 3 + c]; }
// The blend of two bytes with weight w, computed from its definition.
inline int BlendByte(int a, int b, int w) { return (((255 - w) * a) >> 8) + ((w * b) >> 8); }
// True when the two pictures' 640 x 480 areas hold the same pixels.
bool SamePixels(const TBitmap& a, const TBitmap& b, const TRect& r = TRect{0, 0, 640, 480});
bool SamePixelsAt(const TBitmap& a, const TRect& ra, const TBitmap& b, const TRect& rb);

// Records every change of the window canvas (each Present, each strip) and
// runs an optional probe after it; the window's own repaint bookkeeping
// still runs.
class WindowLog {
public:
    explicit WindowLog(TForm& form);
    ~WindowLog();
    std::vector<TRect> Changes;
    std::function<void()> Probe;

private:
    TForm& Form;
    std::function<void(const TRect&)> Previous;
};

class ScreenFixture : public ::testing::Test, public MessageWindowHost {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh window and pages, for each case of a table.
    void Restart() {
        TearDown();
        SetUp();
    }

    TForm& F() { return *Form; }
    ::Screen& Scr() { return *Pictures; }
    TMyGraphic& Page(int n) { return *Pictures->Pages[n]; }

    TForm& Window() override { return *Form; }
    TextPace& TypingPace() override { return Text->Pace; }
    bool LeftButtonHeld() const override { return false; }
    bool ChoicePending() const override { return false; }
    void UnprintableCharacter() override {}
    // Writes a file into the game's picture folder.
    void WritePicture(const std::string& name, const std::string& bytes) const;
    // Records names as the layers of a built picture (nothing to rebuild).
    static void RecordLayers(BGraphic& b, std::initializer_list<const char*> names);

    testsupport::TempDir Dir;
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TextStage> Text;
    std::unique_ptr<::Screen> Pictures;
};

}  // namespace screentest
