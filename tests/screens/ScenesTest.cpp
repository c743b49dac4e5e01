// SPDX-License-Identifier: GPL-3.0-or-later
// The logo, the call scene and the staff roll with the real program on
// fixture pictures of flat colours, so each ending frame tells what was
// drawn where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

struct SceneGame : Screenshot {
    TempDir Dir;
    RunResult Result;

    void Picture(const std::string& name, int w, int h, std::uint32_t colour) {
        WriteFile(Dir / ("Graphics/" + name), screentest::Bmp24(w, h, [colour](int, int) { return colour; }));
    }
    void Play(const std::vector<std::string>& script, const std::vector<std::string>& input = {}) {
        WriteFile(Dir / "maincon.scs", ScriptText(script));
        WriteFile(Dir / "in.txt", ScriptText(input));
        Result = RunKador({"--headless", "--fast", "--input", Dir / "in.txt", "--screenshot", Dir / "shot.png",
                           Dir.Path()});
        Load(Dir / "shot.png");
    }
};

int Mul(int a, int b) { return (a * b) >> 8; }

}  // namespace

// The logo ends on "bland1.gsa", wiped in over the zoomed "bland2.gsa".
TEST(Scenes, TheLogoEndsOnItsSecondPicture) {
    SceneGame g;
    g.Picture("bland2.gsa", 640, 480, 0x3050A0);
    g.Picture("bland1.gsa", 640, 480, 0xF0E0D0);
    g.Picture("mask1.gsa", 640, 480, 0x808080);
    g.Play({"#logo", "%", "#END"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_EQ(g.Differ(0, 0, 640, 480, 0xF0E0D0), 0);
}

// The call scene's last frame: the park at full size, the figure blended
// over it through its mask, its bottom line on the screen's, left edge 200.
TEST(Scenes, TheCallSceneBlendsItsFigureOverThePark) {
    SceneGame g;
    constexpr std::uint32_t park = 0x406080, figure = 0xF0A020;
    g.Picture("g_park01.gsa", 640, 480, park);
    g.Picture("data01.gsa", 190, 398, figure);
    g.Picture("data01m.gsa", 190, 398, 0x000080);  // opacity 128 in the blue byte
    g.Play({"#call 1", "%", "#END"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    const auto blend = [](std::uint32_t f, std::uint32_t p, int shift) {
        return static_cast<std::uint32_t>(Mul(128, static_cast<int>((f >> shift) & 0xFF)) +
                                          Mul(127, static_cast<int>((p >> shift) & 0xFF)))
               << shift;
    };
    const std::uint32_t mixed = blend(figure, park, 16) | blend(figure, park, 8) | blend(figure, park, 0);
    EXPECT_EQ(g.Differ(200, 82, 390, 480, mixed), 0);
    EXPECT_EQ(g.Differ(0, 0, 200, 480, park), 0);
    EXPECT_EQ(g.Differ(390, 0, 640, 480, park), 0);
    EXPECT_EQ(g.Differ(200, 0, 390, 82, park), 0);
}

// The staff roll runs its nine parts and ends on "black.gsa" with the text
// display on again; a click ends only the current part.
TEST(Scenes, TheStaffRollEndsOnBlack) {
    SceneGame g;
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "staff%02d.sga", n);
        WriteFile(g.Dir / ("Graphics/" + std::string(name)), screentest::Bmp24(320, 480, [](int x, int y) {
                      return x < 100 && y >= 100 && y < 120 ? 0xFFFFFFu : 0u;
                  }));
    }
    for (const char* name : {"rouka.gsa", "bg1.gsa", "bg2.gsa", "bg3.gsa", "tower.gsa"}) g.Picture(name, 640, 480, 0x808080);
    g.Picture("black.gsa", 640, 480, 0x000000);
    g.Play({"#staffroll", "%", "#END"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_EQ(g.Differ(0, 0, 640, 370, 0x000000), 0);
}

// A click during the roll ends only the part shown; once the game has been
// completed it ends the whole roll. Each part's background has its own
// shade, so a grab after the click tells which part, if any, is on screen.
TEST(Scenes, AClickEndsThePartOrTheWholeRollOnceTheGameIsCompleted) {
    SceneGame g;
    std::string backgrounds;
    for (int n = 1; n <= 9; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "staff%02d.sga", n);
        WriteFile(g.Dir / ("Graphics/" + std::string(name)), screentest::Bmp24(320, 480, [](int x, int y) {
                      return x < 100 && y >= 100 && y < 120 ? 0xFFFFFFu : 0u;
                  }));
        const std::string bg = "part" + std::to_string(n) + ".gsa";
        g.Picture(bg, 640, 480, 0x040404u * static_cast<std::uint32_t>(n * 4));  // darkened: 0x04 * n each
        backgrounds += bg + "\n";
    }
    WriteFile(g.Dir / "staffroll.txt", backgrounds);
    g.Picture("black.gsa", 640, 480, 0x000000);
    struct Case {
        bool Cleared;
        std::uint32_t Seen;  // at (600, 20) after the click
    };
    for (const Case c : {Case{false, 0x080808}, Case{true, 0x000000}}) {
        std::vector<std::string> script = {"#staffroll", "%", "#END"};
        if (c.Cleared) script.insert(script.begin(), "#game clear");
        WriteFile(g.Dir / "in.txt", "");
        g.Play(script, {"click 600 20", "grab " + (g.Dir / "mid.png")});
        ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
        g.Load(g.Dir / "mid.png");
        EXPECT_EQ(g.At(600, 20), c.Seen) << "cleared: " << c.Cleared;
    }
}

// The pictures seen are kept whenever the flags are: a story read to its
// end (which leaves by no title menu) still marks what it showed.
TEST(SeenList, APictureShownIsKeptWhenTheStoryEnds) {
    SceneGame g;
    g.Picture("seen.gsa", 640, 480, 0x102030);
    WriteFile(g.Dir / "prof.dat", "2\nSEEN 0\nOTHER 0\n");
    g.Play({"#graphic draw 0 \"seen.gsa\"", "#END"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    const std::string list = ReadFile(g.Dir / "prof.dat");
    EXPECT_EQ(list.rfind("2\nSEEN ", 0), 0u) << list;
    EXPECT_EQ(list.find("SEEN 0\n"), std::string::npos) << list;
    EXPECT_NE(list.find("OTHER 0\n"), std::string::npos) << list;
}
