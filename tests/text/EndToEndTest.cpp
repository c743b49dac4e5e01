// SPDX-License-Identifier: GPL-3.0-or-later
// The real program typing story text into its message window, on a small
// game with a glyph file built from IPAGothic by kador-tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

struct Game {
    TempDir Dir;
    explicit Game(const std::vector<std::string>& utf8Lines) {
        RunResult r = RunTool({"font", "build", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                               Dir / "gothic2.dat"});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        std::vector<std::string> lines;
        for (const std::string& l : utf8Lines) lines.push_back(Utf8ToSjis(l));
        WriteFile(Dir / "maincon.scs", ScriptText(lines));
        WriteFile(Dir / "input.txt", "");
    }
    RunResult Play() {
        RunResult r = RunKador({"--headless", "--fast", "--input", Dir / "input.txt", "--screenshot",
                                Dir / "shot.png", Dir.Path()},
                               "", 30000);
        EXPECT_FALSE(r.TimedOut);
        return r;
    }
};

struct Shot {
    int W = 0, H = 0;
    std::vector<std::uint8_t> Rgb;
    const std::uint8_t* At(int x, int y) const { return &Rgb[static_cast<std::size_t>(3 * (y * W + x))]; }
    // Pixels of a rectangle that are nearly white.
    int WhiteIn(int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += At(x, y)[0] > 220 && At(x, y)[1] > 220 && At(x, y)[2] > 220;
        return n;
    }
};

}  // namespace

TEST(TextOnScreen, APageIsTypedIntoTheBluePanelAndWaitsForTheReader) {
    Game g({"#text frame on", "こんにちは。", "$$まんなか", "%", "つぎのページ"});
    RunResult r = g.Play();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    Shot s;
    ASSERT_TRUE(ReadPngRgb(g.Dir / "shot.png", s.W, s.H, s.Rgb));
    ASSERT_EQ(s.W, 640);
    // Six characters on line 0 from x = 18; nothing after them.
    EXPECT_GT(s.WhiteIn(18, 386, 18 + 120, 406), 40);
    EXPECT_EQ(s.WhiteIn(18 + 140, 386, 600, 406), 0);
    // The centred line of 4 characters: 10 bytes, (37 - 5) / 2 = 16 cells in.
    EXPECT_EQ(s.WhiteIn(18, 406, 18 + 320, 426), 0);
    EXPECT_GT(s.WhiteIn(18 + 320, 406, 18 + 400, 426), 20);
    // The panel is the black picture tinted blue; outside the window stays black.
    const std::uint8_t* panel = s.At(300, 450);
    EXPECT_GT(panel[2], 60);
    EXPECT_LT(panel[0], 10);
    EXPECT_LT(panel[1], 10);
    const std::uint8_t* outside = s.At(300, 200);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
    // The story stopped at the page end: the next page was never typed.
    EXPECT_EQ(s.WhiteIn(18, 426, 600, 464), 0);
}

TEST(TextOnScreen, AHalfWidthCharacterEndsTheProgramAfterItsMessage) {
    Game g({"#text frame on", "あA", "%", "いい"});
    RunResult r = g.Play();
    // Stopped on an error: the status says so, the message says where.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("maincon.scs:2: 半角文字は表示できません。"), std::string::npos) << r.Err;
    // Ended through the end procedure, which writes the system flags.
    EXPECT_TRUE(Exists(g.Dir / "usr0.dat"));
}

// An end signal while a line is being typed slowly (450 ms a character, on
// the real clock) ends the program within a second, as a closed window
// does (exit code 0): the typing's pauses let the window's event loop
// answer it.
TEST(TextOnScreen, AnEndSignalDuringTypingEndsTheProgramAtOnce) {
    Game g({"#init", "#text frame on", "#text wait 25", "あいうえおかきくけこさしすせそたちつてと", "%"});
    TempDir runtime;
    // The signal goes half a second after the statement before the line
    // shows in the trace; the shell prints the milliseconds from the signal to the end.
    const std::string shell =
        "\"$0\" --headless --trace \"$1/trace.txt\" \"$1\" & pid=$!\n"
        "i=0; until grep -q 'text wait' \"$1/trace.txt\" 2>/dev/null; do\n"
        "  i=$((i+1)); [ $i -gt 400 ] && break; sleep 0.05; done\n"
        "sleep 0.5; t0=$(date +%s%N); kill -TERM $pid; wait $pid; rc=$?\n"
        "echo $(( ($(date +%s%N) - t0) / 1000000 )); exit $rc\n";
    const RunResult r = testsupport::Run("/bin/sh", {"-c", shell, KadorBin(), g.Dir.Path()},
                                         {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy"}, 40000);
    ASSERT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    ASSERT_FALSE(r.Out.empty());
    EXPECT_LT(std::stoi(r.Out), 1000) << "ms from the signal to the end";
}
