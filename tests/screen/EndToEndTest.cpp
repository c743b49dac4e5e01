// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on small fixture games: graphic commands in a script, the
// screenshot it leaves compared with the pixels they must give. The pictures
// are drawn with ImageMagick and encoded with kador-tool at test time.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// A program found on PATH, as the shell would find it.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return name;
}

constexpr std::uint32_t kRed = 0xC03020, kBlue = 0x2040C0, kGreen = 0x30A050, kTop = 0x804000, kBottom = 0x008080;

// A game folder with the fixture pictures in Graphics/.
class Game {
public:
    Game() {
        ::mkdir((Dir.Path() + "/Graphics").c_str(), 0755);
        Flat("red", kRed);
        Flat("blue", kBlue);
        Flat("green", kGreen);
        Draw("tall", {"-size", "640x960", "xc:#804000", "-fill", "#008080", "-draw", "rectangle 0,480 640,960"});
        Draw("mask2", {"-size", "640x480", "xc:black", "-fill", "white", "-draw", "rectangle 0,0 319,480"});
        // Regions: 1 on the left, 2 on the right, none in the top 20 rows.
        WriteFile(Dir / "Graphics/map.bmp",
                  screentest::Bmp4(640, 480, [](int x, int y) { return y < 20 ? 0 : x < 320 ? 1 : 2; }));
    }

    // Runs the script; the screenshot's pixels are left in Rgb. env: more
    // "NAME=value" entries for the program's environment.
    void Play(const Lines& script, const Lines& input = {}, const std::vector<std::string>& env = {}) {
        WriteFile(Dir / "maincon.scs", ScriptText(script));
        std::vector<std::string> args = {"--headless", "--fast", "--screenshot", Dir / "shot.png"};
        if (!input.empty()) {
            std::string text;
            for (const auto& line : input) text += line + "\n";
            WriteFile(Dir / "input.txt", text);
            args.push_back("--input");
            args.push_back(Dir / "input.txt");
        }
        args.push_back(Dir.Path());
        TempDir runtime;
        std::vector<std::string> environment = env;
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.Path());
        const RunResult r = Run(KadorBin(), args, environment, 30000);
        ASSERT_FALSE(r.TimedOut);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        Err = r.Err;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPngRgb(Dir / "shot.png", w, h, Rgb));
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
    }

    std::uint32_t At(int x, int y) const {
        const std::uint8_t* p = Rgb.data() + (static_cast<std::ptrdiff_t>(y) * 640 + x) * 3;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]};
    }
    // Pixels of the rectangle that differ from colour.
    int Differ(const TRect& r, std::uint32_t colour) const {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += At(x, y) != colour;
        return n;
    }

    TempDir Dir;
    std::vector<std::uint8_t> Rgb;
    std::string Err;

private:
    void Flat(const std::string& name, std::uint32_t colour) {
        char canvas[16];
        std::snprintf(canvas, sizeof canvas, "xc:#%06X", colour);
        Draw(name, {"-size", "640x480", canvas});
    }
    void Draw(const std::string& name, std::vector<std::string> args) {
        const std::string png = Dir / (name + ".png");
        args.push_back("PNG24:" + png);
        const RunResult drawn = Run(OnPath("convert"), args);
        ASSERT_EQ(drawn.ExitCode, 0) << drawn.Err;
        const RunResult encoded = RunTool({"encode", png, Dir / ("Graphics/" + name + ".gsa"), "--type", "3"});
        ASSERT_EQ(encoded.ExitCode, 0) << encoded.Err;
    }
};

// The picture above the message window's strip.
const TRect kAbove{0, 0, 640, 370};

}  // namespace

TEST(ScreenScripts, EveryTransitionTypeEndsOnTheSourcePicture) {
    Game game;
    const std::pair<int, int> effects[] = {{0, 0}, {0, 2}, {1, 7}, {2, 0}, {2, 1}, {2, 9},
                                           {3, 0}, {3, 250}, {4, 0}, {4, 2}};
    for (auto [type, mode] : effects) {
        game.Play({
            "#graphic draw 0 \"red.gsa\"",
            "#graphic draw 5 \"blue.gsa\"",
            "#graphic effect 0, 5, " + std::to_string(type) + ", " + std::to_string(mode),
            "%",
        });
        EXPECT_EQ(game.Differ(kAbove, kBlue), 0) << "type " << type << " mode " << mode;
        EXPECT_EQ(game.At(5, 475), kBlue) << "type " << type << " mode " << mode;
    }
}

TEST(ScreenScripts, AnEffectWithoutCommasIsALineWipeFromPageZero) {
    Game game;
    game.Play({
        "#graphic draw 0 \"red.gsa\"",
        "#graphic draw 5 \"blue.gsa\"",
        "#graphic effect 0 5 3 0",  // one expression (0): page 0 onto itself, type 0
        "%",
    });
    EXPECT_EQ(game.Differ(kAbove, kRed), 0) << "no cross-fade from page 5";
}

TEST(ScreenScripts, PagesBlocksClearsAndCaptionsComposeTheScreen) {
    Game game;
    game.Play({
        "#graphic draw 0 \"red.gsa\"",
        "#graphic draw 4 \"blue.gsa\"",
        "#graphic copy2 0, 0, 0, 4, 0, 0, 320, 100",  // y from the bottom: rows 380..479
        "#graphic cls 6 " + std::to_string(kGreen),
        "#graphic page 1, 0, 40, 0, 40, 240",  // page 1: the top-right quarter of the screen
        "#graphic copy 1 6",
        "#graphic print 0 300 2 \"AB\"",
        "#graphic printc 0 330 \"\x82\xa0\"",  // a centred two-byte character at x 312
        "%",
    });
    EXPECT_EQ(game.Differ(TRect{0, 380, 320, 480}, kBlue), 0);
    EXPECT_EQ(game.Differ(TRect{320, 0, 640, 240}, kGreen), 0);
    EXPECT_EQ(game.Differ(TRect{0, 0, 320, 290}, kRed), 0);
    EXPECT_EQ(game.Differ(TRect{320, 240, 640, 290}, kRed), 0);
    // The captions: white letters on black cells at (16, 300) and (312, 330).
    for (const TRect& cell : {TRect{16, 300, 32, 316}, TRect{312, 330, 328, 346}}) {
        const int white = 256 - game.Differ(cell, 0xFFFFFF), black = 256 - game.Differ(cell, 0x000000);
        EXPECT_GT(white, 10) << cell.Left;
        EXPECT_GT(black, 50) << cell.Left;
        EXPECT_EQ(white + black, 256) << cell.Left;
    }
    EXPECT_EQ(game.At(311, 335), kRed);
    EXPECT_EQ(game.At(40, 320), kRed) << "below the caption cells";
}

TEST(ScreenScripts, AMaskWipeLoadsItsMaskAndAScrollEndsOnTheLastRows) {
    Game game;
    game.Play({
        "#graphic draw 0 \"red.gsa\"",
        "#graphic draw 4 \"tall.gsa\"",
        "#graphic scroll 0 4 tilt 1",
        "%",
    });
    EXPECT_EQ(game.Differ(kAbove, kBottom), 0);
    game.Play({
        "#graphic draw 4 \"tall.gsa\"",
        "#graphic scroll 0 4 tilt - 2 0 100 640 200",
        "%",
    });
    EXPECT_EQ(game.Differ(TRect{0, 100, 640, 200}, kTop), 0);
    EXPECT_EQ(game.Differ(TRect{0, 0, 640, 100}, 0), 0);
}

TEST(ScreenScripts, ARegionWaitEndsOnAClickInARegionAndStoresIt) {
    Game game;
    const Lines script = {
        "#text frame on",
        "#int region",
        "#graphic draw 0 \"red.gsa\"",
        "#graphic map \"map.bmp\" region",
        "#if region = 1",
        "#graphic draw 0 \"green.gsa\"",
        "#endif",
        "#if region = 2",
        "#graphic draw 0 \"blue.gsa\"",
        "#endif",
        "#key sense region",
    };
    game.Play(script, {"click 600 5", "click 600 200"});
    EXPECT_EQ(game.Differ(kAbove, kBlue), 0) << "the click on no region was ignored";
    game.Play(script, {"click 100 300"});
    EXPECT_EQ(game.Differ(kAbove, kGreen), 0);
}

TEST(ScreenScripts, OutOfRangeNumbersAreIgnored) {
    Game game;
    game.Play({
        "#graphic draw 0 \"red.gsa\"",
        "#graphic draw 9 \"blue.gsa\"",
        "#graphic layer 0 8 \"blue.gsa\" 0 0",
        "#graphic copy 0 8",
        "#graphic effect 0, 12, 3, 0",
        "#graphic cls 99 0",
        "#graphic page 8, 0, 0, 0, 10, 10",
        "#graphic copy2 0, 0, 0, 4000000000, 0, 0, 10, 10",
        "#music effect 12",
        "#graphic draw 5 \"" + std::string(200, 'x') + "\"",
        "%",
    });
    EXPECT_EQ(game.Differ(kAbove, kRed), 0);
}

// Half screen: the picture lies at (80, 60) of an 800 x 600 canvas scaled to
// the monitor (Qt's offscreen one, 800 x 800): a scripted click at picture
// point (x, y) is a click at canvas point (80 + x, 60 + y), delivered through
// the scaled window, and reads the click map at (x, y). F12 then saves the
// picture alone, the same as --screenshot.
TEST(ScreenScripts, InHalfScreenAClickReadsTheMapAtThePicturePointAndF12SavesThePicture) {
    Game game;
    const Lines script = {
        "#text frame on", "\x82\xa0", "%",
        "#int region",
        "#graphic draw 0 \"red.gsa\"",
        "#graphic map \"map.bmp\" region",
        "#if region = 1", "#graphic draw 0 \"green.gsa\"", "#endif",
        "#if region = 2", "#graphic draw 0 \"blue.gsa\"", "#endif",
        "#key sense region",
    };
    const std::string pictures = game.Dir / "pictures";
    // (300, 5) is in no region; read at the canvas point (380, 65) it would be region 2.
    game.Play(script, {"menu res2", "click", "click 300 5", "click 300 200", "grab " + (game.Dir / "half.png"), "key f12"},
              {"XDG_PICTURES_DIR=" + pictures});
    EXPECT_EQ(game.Differ(kAbove, kGreen), 0);

    // The window: the canvas letterboxed into 800 x 800, the picture on it
    // at (80, 60 + 100) with black all round.
    int w = 0, h = 0;
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(ReadPngRgb(game.Dir / "half.png", w, h, shown));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 800);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = shown.data() + (static_cast<std::ptrdiff_t>(y) * w + x) * 3;
        return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]};
    };
    EXPECT_EQ(at(400, 300), kGreen);
    EXPECT_EQ(at(82, 162), kGreen);
    EXPECT_EQ(at(40, 400), 0u) << "the border left of the picture";
    EXPECT_EQ(at(400, 130), 0u) << "the border above it";
    EXPECT_EQ(at(400, 50), 0u) << "the letterbox";

    // The F12 file: the picture, pixel for pixel what --screenshot wrote.
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(pictures + "/kador")) saved = entry.path();
    ASSERT_NE(saved, "");
    EXPECT_NE(game.Err.find("screenshot saved to " + saved), std::string::npos) << game.Err;
    std::vector<std::uint8_t> keyShot;
    ASSERT_TRUE(ReadPngRgb(saved, w, h, keyShot));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_TRUE(keyShot == game.Rgb);
}
