// SPDX-License-Identifier: GPL-3.0-or-later
// The five transitions, frame by frame, against their reference frames: the
// screen layer on its own (a plain window, a message window that is not
// shown), the fixture pictures of Pictures.h and the virtual clock. Every
// picture the window receives is one step; the chosen steps are grabbed
// from the window's canvas.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "screen/Screen.h"
#include "tests/golden/Golden.h"
#include "tests/golden/Pictures.h"
#include "tests/support/TestSupport.h"
#include "text/MessageWindow.h"
#include "text/TextPace.h"

using namespace testsupport;

namespace {

// One transition from the day picture on page 4 onto the screen, which
// shows the night: the window's pictures are counted as its steps.
struct Case {
    const char* Name;
    int Type, Mode;
    int StepCount;
    int Shown;               // pictures the window receives in all
    std::vector<int> Steps;  // those compared, counted from 1
};

// The fixture pictures, made once for the suite.
const std::string& GameFolder() {
    static TempDir dir;
    static const bool made = golden::MakePicture(dir.Path(), "night.gsa", golden::Draw(golden::Night)) &&
                             golden::MakePicture(dir.Path(), "day.gsa", golden::Draw(golden::Day)) &&
                             golden::MakePicture(dir.Path(), "mask1.gsa", golden::Draw(golden::Diamond));
    EXPECT_TRUE(made) << "the fixture pictures could not be made";
    return dir.Path();
}

golden::Frame Grab(const TBitmap& b) {
    golden::Frame f{640, 480, std::vector<std::uint8_t>(640 * 480 * 3)};
    for (int y = 0; y < 480; ++y) {
        const std::uint8_t* row = b.ScanLine(y);  // blue, green, red
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c) f.Rgb[static_cast<std::size_t>((y * 640 + x) * 3 + c)] = row[x * 3 + 2 - c];
    }
    return f;
}

std::string FrameName(const Case& c, int step) {
    const int width = c.StepCount >= 100 ? 3 : 2;
    std::string n = std::to_string(step), total = std::to_string(c.StepCount);
    n.insert(0, static_cast<std::size_t>(width) - n.size(), '0');
    return std::string(c.Name) + "-" + n + "of" + total;
}

void Check(const Case& c) {
    Clock::UseVirtual(true);
    const std::string folder = GameFolder() + "/";
    BGraphic::SetImageFolder((folder + "Graphics/").c_str());
    TForm window;
    window.SetClientSize(640, 480);
    TMessageWindow text(TRect{10, 376, 630, 464}, folder.c_str());
    TextPace pace;
    ::Screen screen(window, text, pace);
    screen.LoadPage(0, "night.gsa");
    screen.LoadPage(4, "day.gsa");

    std::vector<std::pair<int, golden::Frame>> frames;
    const std::set<int> wanted(c.Steps.begin(), c.Steps.end());
    int shown = 0;
    const auto previous = window.Canvas().OnChange;
    window.Canvas().OnChange = [&](const TRect& r) {
        if (previous) previous(r);
        if (wanted.count(++shown)) frames.emplace_back(shown, Grab(window.WindowBitmap()));
    };
    switch (c.Type) {
    case 0: screen.LineWipe(0, 4, c.Mode); break;
    case 1: screen.PatternDissolve(0, 4, c.Mode); break;
    case 2: screen.ColourFade(0, 4, c.Mode); break;
    case 3: screen.CrossFade(0, 4, c.Mode); break;
    default: screen.MaskWipe(0, 4, c.Mode); break;
    }
    window.Canvas().OnChange = previous;

    EXPECT_EQ(shown, c.Shown) << c.Name << ": the steps the window received";
    ASSERT_EQ(frames.size(), c.Steps.size()) << c.Name;
    for (const auto& [step, frame] : frames) EXPECT_TRUE(golden::MatchesReference(FrameName(c, step), frame));
}

}  // namespace

// Rows drawn from both ends at once, meeting in the middle.
TEST(TransitionFrames, LineWipe) { Check({"linewipe-mode0", 0, 0, 480, 480, {120, 240, 480}}); }

// The diamond pattern growing from each 16 x 16 cell's middle.
TEST(TransitionFrames, PatternDissolve) { Check({"dissolve-mode2", 1, 2, 16, 16, {1, 8, 16}}); }

// Out to white and in from it (24 steps; the window then receives the
// arrived picture itself). The fade through noise is left to the unit
// tests: its frames do not compress.
TEST(TransitionFrames, ColourFade) { Check({"fade-white", 2, 0, 24, 25, {6, 12, 18}}); }

// Step 12 of 23 is the half-way blend (weight 128 of 255).
TEST(TransitionFrames, CrossFade) { Check({"crossfade", 3, 0, 23, 24, {1, 12, 23}}); }

// The mask's bright middle changes first.
TEST(TransitionFrames, MaskWipe) { Check({"maskwipe-mask1", 4, 1, 23, 24, {1, 12, 23}}); }
