// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on small fixture games.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/SingleInstance.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// A line of story text: "あいう" in Shift_JIS (story text is full-width).
const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";

std::string Game(const TempDir& dir, const std::vector<std::string>& lines) {
    WriteFile(dir / "maincon.scs", ScriptText(lines));
    return dir.Path();
}

}  // namespace

TEST(Program, MissingScriptShowsTheMessageAndExitsWithOne) {
    TempDir dir;
    RunResult r = RunKador({"--headless", "--fast", dir.Path()});
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("maincon.scsがありません。"), std::string::npos) << r.Err;
}

TEST(Program, AScriptThatIsNoRegularFileIsMissingAndNeverHangsTheProgram) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
        const char* Message;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "maincon.scsがありません。"},
        {"a link to /dev/zero", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
         "maincon.scsがありません。"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }, "maincon.scsがありません。"},
        {"over 64 MB",
         [](const std::string& p) {
             WriteFile(p, "#END\r\n");
             ASSERT_EQ(::truncate(p.c_str(), 65L << 20), 0);  // a sparse file
         },
         "maincon.scsが大きすぎます。"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.Make(dir / "maincon.scs");
        RunResult r = RunKador({"--headless", "--fast", dir.Path()}, "", 20000);
        EXPECT_FALSE(r.TimedOut) << c.Name;
        EXPECT_EQ(r.ExitCode, 1) << c.Name;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Name << ": " << r.Err;
    }
}

// Scripted positions at the ends of int's range reach the window's handlers
// (the message window's buttons, a choice) as far-away points.
TEST(Program, ScriptedPositionsFarOutsideTheWindowAreHandledAsSuch) {
    TempDir dir;
    Game(dir, {"#text frame on", "\x82\xa0", "%", "\x82\xa2", "%", "#END"});
    WriteFile(dir / "in.txt",
              "move -2147483648 -2147483648\nclick -2147483648 2147483647\nmove 2147483647 2147483647\n"
              "click\nclick\n");
    RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--trace", dir / "t.txt", dir.Path()},
                           "", 20000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(ReadFile(dir / "t.txt").find("#END"), std::string::npos) << r.Err;
}

TEST(Program, AGlyphFileOrPictureThatIsAFifoDoesNotHangTheProgram) {
    TempDir dir;
    Game(dir, {"#graphic draw 0 \"bg.gsa\"", "#END"});
    ASSERT_EQ(::mkdir((dir / "Graphics").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "Graphics/bg.gsa").c_str(), 0600), 0);
    std::remove((dir / "gothic2.dat").c_str());
    ASSERT_EQ(::mkfifo((dir / "gothic2.dat").c_str(), 0600), 0);
    RunResult r = RunKador({"--headless", "--fast", dir.Path()}, "", 20000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Err.find("bg.gsaというファイルがありません。"), std::string::npos) << r.Err;
}

// What would be lost without a word is said once on standard error: text
// without glyphs, and progress that cannot be kept.
TEST(Program, AMissingGlyphFileAndAnUnwritableFlagsFileAreSaidOnce) {
    TempDir dir;
    Game(dir, {"#init", "#END"});
    std::remove((dir / "gothic2.dat").c_str());
    // "usr0.dat" as a folder: the flags file can never replace it.
    ASSERT_EQ(::mkdir((dir / "usr0.dat").c_str(), 0700), 0);
    RunResult r = RunKador({"--headless", "--fast", dir.Path()}, "", 20000);
    EXPECT_EQ(r.ExitCode, 0);
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = r.Err.find(what); at != std::string::npos; at = r.Err.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("gothic2.dat is missing"), 1) << r.Err;
    EXPECT_EQ(count("cannot write " + (dir / "usr0.dat")), 1) << r.Err;

    // A glyph file cut short is said too.
    TempDir shortGlyphs;
    Game(shortGlyphs, {"#END"});
    WriteFile(shortGlyphs / "gothic2.dat", std::string(400, '\0'));
    r = RunKador({"--headless", "--fast", shortGlyphs.Path()}, "", 20000);
    EXPECT_NE(r.Err.find("gothic2.dat is short (400 of 2860000 bytes)"), std::string::npos) << r.Err;
}

TEST(Program, ASecondCopyEndsAtOnceWithOneAndSaysSo) {
    TempDir runtime, game;
    Game(game, {"#END"});
    // This test holds the lock as a running first copy would, without its
    // socket: nobody answers, and the second copy says only that it runs.
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    SingleInstanceLock first;
    ASSERT_TRUE(first.Acquire("KADOR"));
    RunResult r = RunKador({"--headless", "--fast", game.Path()}, runtime.Path());
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "kador: the game is already running\n");
    // The first copy still holds its lock; once released, a start works.
    SingleInstanceLock probe;
    EXPECT_FALSE(probe.Acquire("KADOR"));
    first.Release();
    EXPECT_EQ(RunKador({"--headless", "--fast", game.Path()}, runtime.Path()).ExitCode, 0);
}

// A second start while the first copy waits for the reader: the first
// brings its window to the front and answers; the second says so and ends.
TEST(Program, ASecondStartRaisesTheRunningWindow) {
    TempDir runtime, game;
    Game(game, {"#text frame on", kLine, "%", "#END"});
    // The first copy waits 3 s of real time at its page, then closes.
    WriteFile(game / "in.txt", "wait 3000\n");
    // The environment is set before the thread that starts the first copy reads it.
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    RunResult first;
    std::thread running([&] {
        first = RunKador({"--headless", "--input", game / "in.txt", game.Path()}, runtime.Path(), 30000);
    });
    const std::string socket = SingleInstanceLock::SocketPath("KADOR");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Exists(socket));
    RunResult second = RunKador({"--headless", "--fast", game.Path()}, runtime.Path());
    running.join();
    EXPECT_EQ(second.ExitCode, 1);
    EXPECT_EQ(second.Err, "kador: the game is already running; its window is brought to the front\n");
    EXPECT_EQ(first.ExitCode, 0) << first.Err;
    EXPECT_FALSE(Exists(socket)) << "the socket outlived the first copy";
}

TEST(Program, BadCommandLinesGiveOneLineAndTwo) {
    TempDir dir;
    WriteFile(dir / "file.txt", "x");
    // A bad option: its message and where to look, not the whole usage.
    const RunResult option = RunKador({"--nonsense", dir.Path()});
    EXPECT_EQ(option.ExitCode, 2);
    EXPECT_EQ(option.Err, "kador: unknown option '--nonsense'\nTry 'kador --help' for more information.\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--headless", dir / "no-such-folder"}, "game folder not found"},
        {{"--headless", dir / "file.txt"}, "not a folder"},
        {{"--headless", "--input", dir / "missing-input.txt", dir.Path()}, "input"},
    };
    for (const auto& [args, message] : cases) {
        RunResult r = RunKador(args);
        EXPECT_EQ(r.ExitCode, 2) << args[1];
        EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("usage"), std::string::npos) << r.Err;
    }
    const RunResult version = RunKador({"--version"});
    EXPECT_EQ(version.ExitCode, 0);
    // "kador 1.2" or "kador 1.2.3": the name, then the version's digits and dots.
    ASSERT_EQ(version.Out.rfind("kador ", 0), 0u) << version.Out;
    ASSERT_EQ(version.Out.back(), '\n') << version.Out;
    const std::string number = version.Out.substr(6, version.Out.size() - 7);
    EXPECT_TRUE(!number.empty() && number.find_first_not_of("0123456789.") == std::string::npos &&
                number.find('.') != std::string::npos)
        << version.Out;
}

// Without a display a windowed run ends with one line and status 1.
TEST(Program, NoDisplayIsOneLineAndOne) {
    TempDir dir;
    Game(dir, {"#END"});
    for (const std::string& display : {std::string(), std::string("DISPLAY=:9731")}) {
        std::vector<std::string> args = {"-u", "QT_QPA_PLATFORM", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                         "XDG_RUNTIME_DIR=" + dir.Path()};
        if (!display.empty()) args.push_back(display);
        args.insert(args.end(), {KadorBin(), "--fast", dir.Path()});
        const RunResult r = testsupport::Run("/usr/bin/env", args);
        EXPECT_EQ(r.ExitCode, 1) << r.Err;
        const std::string expected = display.empty() ? "no display to open a window on" : "on the display :9731;";
        EXPECT_NE(r.Err.find(expected), std::string::npos) << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
}

// The game folder may be named by its script's path; with none given, a
// game in the current folder is played.
TEST(Program, AGameIsFoundByItsScriptOrInTheCurrentFolder) {
    TempDir dir;
    Game(dir, {"#cls", "#END"});
    for (const std::string& arg : {dir / "maincon.scs", dir / "MAINCON.SCS"}) {
        if (arg.back() == 'S') std::filesystem::rename(dir / "maincon.scs", arg);
        const RunResult r = RunKador({"--headless", "--fast", "--trace", dir / "trace.txt", arg});
        EXPECT_EQ(r.ExitCode, 0) << arg << r.Err;
        EXPECT_NE(ReadFile(dir / "trace.txt").find("#END"), std::string::npos) << arg;
    }
    std::filesystem::rename(dir / "MAINCON.SCS", dir / "maincon.scs");
    std::remove((dir / "trace.txt").c_str());
    const RunResult here = testsupport::Run("/bin/sh", {"-c", "cd '" + dir.Path() + "' && exec '" + KadorBin() +
                                                     "' --headless --fast --trace trace.txt"},
                               {"XDG_RUNTIME_DIR=" + dir.Path()});
    EXPECT_EQ(here.ExitCode, 0) << here.Err;
    EXPECT_NE(ReadFile(dir / "trace.txt").find("#END"), std::string::npos) << here.Err;
    EXPECT_EQ(here.Err.find("demo"), std::string::npos) << here.Err;
}

TEST(Program, AFolderTooLongForTheFolderMembersIsRefused) {
    TempDir dir;
    std::string deep = dir.Path();
    while (deep.size() < 1100) deep += "/" + std::string(100, 'd');
    std::filesystem::create_directories(deep);
    WriteFile(deep + "/maincon.scs", ScriptText({"#END"}));
    RunResult r = RunKador({"--headless", "--fast", deep});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("too long"), std::string::npos) << r.Err;
}

TEST(Program, ClosingDuringAPageWaitEndsTheProgram) {
    TempDir dir;
    Game(dir, {"#text frame on", kLine, "%", kLine, "%"});
    RunResult r = RunKador({"--headless", "--fast", dir.Path()}, "", 20000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
}

TEST(Program, ScreenshotIsTheWindowPictureAtTheEnd) {
    TempDir dir;
    Game(dir, {"#END"});
    const std::string shot = dir / "shot.png";
    RunResult r = RunKador({"--headless", "--fast", "--scale", "2", "--screenshot", shot, dir.Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPngRgb(shot, w, h, rgb));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    for (std::uint8_t v : rgb) ASSERT_EQ(v, 0);  // nothing drawn over the black form
}

TEST(Program, ScriptedInputIsPerformedAtEachWaitAndBadInputIsRefused) {
    TempDir dir;
    Game(dir, {"#text frame on", kLine, "%", kLine, "%", "#END"});
    WriteFile(dir / "bad.txt", "click\nfly away\n");
    RunResult bad = RunKador({"--headless", "--fast", "--input", dir / "bad.txt", dir.Path()});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("line 2"), std::string::npos) << bad.Err;

    // The first click ends page one; at the second wait the pop-up's "Fast"
    // is picked and a click ends page two; END then writes the text speed
    // into usr0.dat and ends the program, so the last action is never needed.
    WriteFile(dir / "in.txt", "click\nmenu Fast\nclick 600 20\nclick\n");
    RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()}, "", 20000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    const std::string flags = ReadFile(dir / "usr0.dat");
    ASSERT_EQ(flags.size(), 100u);
    EXPECT_EQ(flags[5 * 4], 1) << "FastText as the menu set it";

    // Without the clicks the program closes at the first page: no END, no usr0.dat.
    TempDir other;
    Game(other, {"#text frame on", kLine, "%", "#END"});
    WriteFile(other / "in.txt", "menu Fast\n");
    RunResult closed = RunKador({"--headless", "--fast", "--input", other / "in.txt", other.Path()}, "", 20000);
    EXPECT_EQ(closed.ExitCode, 0) << closed.Err;
    EXPECT_FALSE(Exists(other / "usr0.dat"));
}

// A choice menu end to end: the reader's pick (a click on an item, a right
// click for the cancel item) decides the branch, seen in the flags END writes.
// A click lands on the same item however the window shows the picture: at
// its own size, scaled by 3 or by whole numbers, full screen (800 x 800 on
// the offscreen desktop: 1.25 times) or in half screen.
TEST(Program, AChoiceMenuTakesTheBranchThatWasPicked) {
    const std::string itemA = "\"\x82\xa0\"", itemB = "\"\x82\xa2\"";  // "あ", "い"
    const std::vector<std::string> script = {
        "#init", "#text frame on", kLine, "%",
        "#menu first", "#item 0", "#h3 = 1", "#END",
        "#item " + itemA, "#h1 = 1", "#END",
        "#item " + itemB, "#h2 = 1", "#END",
        "#endmenu"};
    struct Case {
        const char* Input;
        int Flag;  // index in usr0.dat of the h flag that must be set
    } cases[] = {
        {"click\nclick 100 392\n", 13},  // first item: h1
        {"click\nclick 100 408\n", 14},  // second item: h2
        {"click\nrclick 100 400\n", 15},  // the cancel item: h3
    };
    struct Display {
        std::vector<std::string> Args;
        const char* Input;  // before the first click, at the page wait
    } displays[] = {
        {{}, ""},
        {{"--scale", "3"}, ""},
        {{"--scale", "3", "--scale-filter", "integer"}, ""},
        {{"--scale-filter", "nearest"}, "key f11\n"},
        {{}, "menu res2\n"},
    };
    for (const Display& d : displays)
        for (const Case& c : cases) {
            TempDir dir;
            Game(dir, script);
            WriteFile(dir / "in.txt", d.Input + std::string(c.Input));
            std::vector<std::string> args = {"--headless", "--fast", "--input", dir / "in.txt"};
            args.insert(args.end(), d.Args.begin(), d.Args.end());
            args.push_back(dir.Path());
            RunResult r = RunKador(args, "", 20000);
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            const std::string flags = ReadFile(dir / "usr0.dat");
            ASSERT_EQ(flags.size(), 100u) << c.Input << r.Err;
            for (int i = 13; i <= 15; ++i)
                EXPECT_EQ(flags[static_cast<std::size_t>(4 * i)], i == c.Flag ? 1 : 0)
                    << d.Input << " " << (d.Args.empty() ? "" : d.Args.back()) << " " << c.Input << " flag " << i;
        }
}

// "ゲームの終了" during a page wait: the interpreter runs its end procedure
// (which writes usr0.dat) before any further statement.
TEST(Program, QuittingFromThePopUpMenuRunsTheEndProcedure) {
    TempDir dir;
    Game(dir, {"#init", "#text frame on", kLine, "%", "#h5 = 1", kLine, "%", "#END"});
    WriteFile(dir / "in.txt", "menu SQuit\nclick\nclick\n");
    RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()}, "", 20000);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string flags = ReadFile(dir / "usr0.dat");
    ASSERT_EQ(flags.size(), 100u);
    EXPECT_EQ(flags[4 * (13 + 4)], 0) << "a statement after the wait ran";
}

// A scripted click on the history's back button scrolls the text back one
// step and does not end the page wait (the button's own loop runs until the
// release arrives, as with a real mouse).
TEST(Program, AClickOnTheBackButtonScrollsTheHistoryWithoutEndingTheWait) {
    const std::string a = "\x82\xa0\x82\xa0\x82\xa0", i = "\x82\xa2\x82\xa2\x82\xa2";  // ああ…, いい…
    auto run = [&](const std::string& input, std::vector<std::uint8_t>& rgb) {
        TempDir dir;
        EXPECT_EQ(RunTool({"font", "build", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", dir / "gothic2.dat"})
                      .ExitCode,
                  0);
        Game(dir, {"#text frame on", a, a, a, a, "%", i, i, "%", "#END"});
        WriteFile(dir / "in.txt", input);
        RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--screenshot", dir / "s.png",
                                "--trace", dir / "t.txt", dir.Path()},
                               "", 20000);
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPngRgb(dir / "s.png", w, h, rgb));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return ReadFile(dir / "t.txt");
    };
    std::vector<std::uint8_t> plain, scrolled;
    const std::string trace1 = run("click\n", plain);
    const std::string trace2 = run("click\nclick 620 400\n", scrolled);
    EXPECT_EQ(trace1, trace2) << "the click on the button ended the page";
    EXPECT_EQ(trace2.find("#END"), std::string::npos);
    ASSERT_EQ(plain.size(), 640u * 480 * 3);
    ASSERT_EQ(scrolled.size(), plain.size());
    // The text area of the message window, left of the button strip.
    int changed = 0;
    for (std::size_t y = 380; y < 460; ++y)
        for (std::size_t x = 20; x < 600; ++x)
            for (std::size_t c = 0; c < 3; ++c) {
                const std::size_t at = (y * 640 + x) * 3 + c;
                changed += plain[at] != scrolled[at];
            }
    EXPECT_GT(changed, 100) << "the history did not move";
}

// The help item opens the help file's readable twin (any letter case; HTML
// first), after leaving full screen; without one it says which file it
// looked for. Headless runs print what they would open.
TEST(Program, TheHelpItemOpensTheReadableTwinOfTheHelpFile) {
    struct Case {
        std::vector<std::string> Files;
        const char* Opened;  // empty: none
    } cases[] = {
        {{}, ""},
        {{"Pelvan.hlp", "pelvan.TXT"}, "pelvan.TXT"},
        {{"PELVAN.PDF", "Pelvan.htm"}, "Pelvan.htm"},
        {{"Pelvan.pdf", "Pelvan.html", "Pelvan.txt"}, "Pelvan.html"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Game(dir, {"#text frame on", kLine, "%", "#END"});
        for (const auto& f : c.Files) WriteFile(dir / f, "help");
        WriteFile(dir / "in.txt", "menu res1\nmenu help\ngrab " + (dir / "w.png") + "\n");
        RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()}, "", 20000);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        if (c.Opened[0]) {
            EXPECT_NE(r.Err.find("help: " + (dir / c.Opened) + "\n"), std::string::npos) << r.Err;
        } else {
            EXPECT_EQ(r.Err.find("help: "), std::string::npos) << r.Err;
            EXPECT_NE(r.Err.find(dir / "Pelvan.html"), std::string::npos) << r.Err;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(ReadPngRgb(dir / "w.png", w, h, rgb));
        EXPECT_EQ(w, 640) << "help left full screen first";
        EXPECT_EQ(h, 480);
    }
}

// On a real X server (Xvfb, 1024 x 768, no window manager): full screen is
// the screen's size, the normal window comes back at 640 x 480, and the
// state the window was left in is where the next run starts.
TEST(Program, UnderXvfbFullScreenTakesTheScreenAndTheNextRunStartsAsLeft) {
    const char* xvfbRun = "/usr/bin/xvfb-run";
    if (::access(xvfbRun, X_OK) != 0) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh)";
    TempDir dir;
    Game(dir, {"#text frame on", kLine, "%", "#END"});
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.Path(), "XDG_CONFIG_HOME=" + (dir / "config"),
                                          "QT_QPA_PLATFORM=xcb"};
    auto run = [&](const std::string& input) {
        WriteFile(dir / "in.txt", input);
        RunResult r = testsupport::Run(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", KadorBin(), "--fast", "--input",
                                    dir / "in.txt", dir.Path()},
                          env, 30000);
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
    };
    auto size = [&](const std::string& name) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb;
        EXPECT_TRUE(ReadPngRgb(dir / name, w, h, rgb)) << name;
        return std::to_string(w) + "x" + std::to_string(h);
    };
    run("grab " + (dir / "n0.png") + "\nmenu res1\ngrab " + (dir / "f1.png") + "\nmenu FirstRes\ngrab " +
        (dir / "n2.png") + "\nkey f11\n");
    EXPECT_EQ(size("n0.png"), "640x480");
    EXPECT_EQ(size("f1.png"), "1024x768");
    EXPECT_EQ(size("n2.png"), "640x480");
    EXPECT_EQ(ReadFile(dir / "config/kador/window.conf"), "width 640\nheight 480\ndisplay full\n");

    run("grab " + (dir / "s.png") + "\nkey f11\ngrab " + (dir / "n3.png") + "\n");
    EXPECT_EQ(size("s.png"), "1024x768") << "the run did not start full screen";
    EXPECT_EQ(size("n3.png"), "640x480");
    EXPECT_EQ(ReadFile(dir / "config/kador/window.conf"), "width 640\nheight 480\ndisplay normal\n");
}

// A request to end (SIGTERM from a session's logout or a kill) ends the
// program as a closed window does, during a long pause and also once the
// sound output, whose library would take the signal for itself, is open.
// The request comes twice in a moment, as timeout(1) and session managers
// send it (to the process, then to its group): that is still one request.
// Under a real X server the window carries the program's icon, built into
// the program (this run is from the build tree, with no icon installed).
TEST(Program, UnderXvfbTheWindowHasTheProgramsIcon) {
    const char* xvfbRun = "/usr/bin/xvfb-run";
    if (::access(xvfbRun, X_OK) != 0 || ::access("/usr/bin/xprop", X_OK) != 0 ||
        ::access("/usr/bin/xwininfo", X_OK) != 0)
        GTEST_SKIP() << "xvfb-run, xprop or xwininfo is not installed (scripts/install-deps.sh)";
    TempDir dir;
    Game(dir, {"#text frame on", kLine, "%", "#END"});
    // The program waits 2 s of real time at its page while its window's
    // icon property is read.
    WriteFile(dir / "in.txt", "wait 2000\n");
    WriteFile(dir / "look.sh",
              "\"$@\" &\n"
              "for i in $(seq 1 200); do\n"
              "  id=$(xwininfo -root -children | grep '\"カドール\"' | awk '{print $1}' | head -n 1)\n"
              "  [ -n \"$id\" ] && xprop -id \"$id\" _NET_WM_ICON | grep -q Icon && break\n"
              "  sleep 0.05\n"
              "done\n"
              "[ -n \"$id\" ] && xprop -id \"$id\" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)'\n"
              "wait\n");
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.Path(), "XDG_CONFIG_HOME=" + (dir / "config"),
                                          "QT_QPA_PLATFORM=xcb"};
    RunResult r = testsupport::Run(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", "sh", dir / "look.sh", KadorBin(),
                                             "--input", dir / "in.txt", dir.Path()},
                                   env, 30000);
    EXPECT_FALSE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Icon (32 x 32)"), std::string::npos) << r.Out << r.Err;
    EXPECT_NE(r.Out.find("Icon (64 x 64)"), std::string::npos) << r.Out;
}

// A real wheel notch from the X server (xdotool through XTEST) over the
// window at a page wait steps the history back as the scripted "wheel up"
// does: the two windows are the same (but for the wait mark), and not the
// one without a wheel.
TEST(Program, UnderXvfbARealWheelScrollsTheHistoryAsTheScriptedOneDoes) {
    const char* xvfbRun = "/usr/bin/xvfb-run";
    for (const char* tool : {xvfbRun, "/usr/bin/xdotool", "/usr/bin/xwininfo"})
        if (::access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
    TempDir dir;
    const std::string kOther = "\x82\xa6\x82\xa8";  // えお
    Game(dir, {"#text frame on", kLine, "%", kOther, "%", "#END"});
    // The shell waits for the second page's end in the trace, then turns the
    // wheel over the picture (away from the message window) while the input
    // script waits.
    WriteFile(dir / "wheel.sh",
              "dir=$1; shift\n"
              "\"$@\" &\n"
              "if [ -n \"$KADOR_REAL_WHEEL\" ]; then\n"
              "  for i in $(seq 1 200); do\n"
              "    id=$(xwininfo -root -children | grep '\"カドール\"' | awk '{print $1}' | head -n 1)\n"
              "    [ -n \"$id\" ] && grep -q 'maincon.scs:5:' \"$dir/t.txt\" 2>/dev/null && break\n"
              "    sleep 0.05\n"
              "  done\n"
              "  sleep 0.3; xdotool mousemove --window \"$id\" 320 100; sleep 0.1; xdotool click 4\n"
              "fi\n"
              "wait\n");
    struct Case {
        const char* Name;
        const char* Input;
        bool RealWheel;
    };
    const Case cases[] = {{"real", "click\nwait 3000\ngrab SHOT\n", true},
                          {"scripted", "click\nmove 320 100\nwheel up 320 100\ngrab SHOT\n", false},
                          {"none", "click\nmove 320 100\ngrab SHOT\n", false}};
    std::vector<std::uint8_t> shot[3];
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        std::string input = c.Input;
        const std::string png = dir / (std::string(c.Name) + ".png");
        input.replace(input.find("SHOT"), 4, png);
        WriteFile(dir / "in.txt", input);
        std::remove((dir / "t.txt").c_str());
        std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.Path(), "XDG_CONFIG_HOME=" + (dir / "config"),
                                        "QT_QPA_PLATFORM=xcb", "SDL_AUDIODRIVER=dummy"};
        if (c.RealWheel) env.push_back("KADOR_REAL_WHEEL=1");
        RunResult r = testsupport::Run(xvfbRun, {"-a", "-s", "-screen 0 1024x768x24", "sh", dir / "wheel.sh", dir.Path(),
                                                 KadorBin(), "--input", dir / "in.txt", "--trace", dir / "t.txt",
                                                 dir.Path()},
                                       env, 30000);
        EXPECT_FALSE(r.TimedOut) << c.Name;
        EXPECT_EQ(r.ExitCode, 0) << c.Name << r.Err;
        int w = 0, h = 0;
        EXPECT_TRUE(ReadPngRgb(png, w, h, shot[i])) << c.Name << r.Err;
    }
    EXPECT_FALSE(shot[0].empty());
    // The wait mark moves on the real clock: its corner is left out.
    for (std::vector<std::uint8_t>& rgb : shot)
        for (std::size_t y = 440; y < 470 && rgb.size() == 640u * 480 * 3; ++y)
            for (std::size_t x = 600; x < 640; ++x)
                for (std::size_t c = 0; c < 3; ++c) rgb[(y * 640 + x) * 3 + c] = 0;
    EXPECT_TRUE(shot[0] == shot[1]) << "the real wheel did not do what the scripted one does";
    EXPECT_FALSE(shot[0] == shot[2]) << "the wheel changed nothing";
}

TEST(Program, AnEndSignalEndsTheProgramAsAClosedWindowDoes) {
    struct Case {
        const char* Name;
        bool Sound;
    };
    for (const Case c : {Case{"no sound yet", false}, Case{"after a sound effect", true}}) {
        TempDir dir, runtime;
        std::vector<std::string> script = {"#text frame on", "#pause 30000", "#END"};
        if (c.Sound) {
            std::filesystem::create_directories(dir / "music");
            ASSERT_EQ(RunTool({"wave", "tone", "440", "50", dir / "music/click2.wav"}).ExitCode, 0);
            script.insert(script.begin(), "#music effect 0");
        }
        const std::string game = Game(dir, script);
        // The signal goes once the pause has begun (the trace shows it), so
        // it meets the running program, not its start.
        const std::string shell =
            "\"$0\" --headless --trace \"$1/trace.txt\" \"$2\" & pid=$!\n"
            "i=0; until grep -q '#pause' \"$1/trace.txt\" 2>/dev/null; do\n"
            "  i=$((i+1)); [ $i -gt 400 ] && break; sleep 0.05; done\n"
            "sleep 0.2; kill -TERM $pid; sleep 0.02; kill -TERM $pid 2>/dev/null\n"
            "wait $pid\n";
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = testsupport::Run("/bin/sh", {"-c", shell, KadorBin(), dir.Path(), game},
                                             {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy"}, 40000);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(r.TimedOut) << c.Name;
        EXPECT_EQ(r.ExitCode, 0) << c.Name << ": " << r.Err;
        EXPECT_LT(took, std::chrono::seconds(20)) << c.Name << ": the pause was not cut short";
    }
}

namespace {

// Value i of a "usr0.dat" (0 clearinit, 3 music source, 5 fast text), or -1.
int FlagValue(const std::string& flags, int i) {
    if (flags.size() != 100u) return -1;
    int v = 0;
    for (int b = 3; b >= 0; --b) v = v * 256 + static_cast<std::uint8_t>(flags[static_cast<std::size_t>(4 * i + b)]);
    return v;
}

// Starts kador with args in the background, waits until its trace (in
// dir/trace.txt) shows mark, then sends one end signal and waits for it.
RunResult SignalWhen(const TempDir& dir, const std::vector<std::string>& args, const std::string& mark,
                     const std::vector<std::string>& env) {
    std::string shell = "\"$0\" --trace \"$1/trace.txt\"";
    for (std::size_t i = 0; i < args.size(); ++i) shell += " \"$" + std::to_string(i + 2) + "\"";
    shell += " & pid=$!\ni=0; until grep -q '" + mark +
             "' \"$1/trace.txt\" 2>/dev/null; do\n"
             "  i=$((i+1)); [ $i -gt 400 ] && break; sleep 0.05; done\n"
             "sleep 0.3; kill -TERM $pid\nwait $pid\n";
    std::vector<std::string> all = {"-c", shell, KadorBin(), dir.Path()};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::Run("/bin/sh", all, env, 30000);
}

}  // namespace

// The endings reached and the settings are written however the program ends
// in order: the window closed (scripted input running out) or an end signal.
TEST(Program, TheFlagsAndSettingsOutliveAClosedWindowAndAnEndSignal) {
    {
        TempDir dir;
        Game(dir, {"#init", "#clearend2 = 1", "#text frame on", kLine, "%", kLine, "%", "#END"});
        WriteFile(dir / "in.txt", "menu Fast\nmenu None\n");
        RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", dir.Path()});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const std::string flags = ReadFile(dir / "usr0.dat");
        EXPECT_EQ(FlagValue(flags, 0), 1) << "closed window: no flags file";
        EXPECT_EQ(FlagValue(flags, 3), 2) << "the music source chosen";
        EXPECT_EQ(FlagValue(flags, 5), 1) << "the text speed chosen";
        EXPECT_EQ(FlagValue(flags, 7), 1) << "the ending reached";
    }
    {
        TempDir dir, runtime;
        Game(dir, {"#init", "#clearend2 = 1", "#text frame on", "#pause 30000", "#END"});
        RunResult r = SignalWhen(dir, {"--headless", dir.Path()}, "#pause",
                                 {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy"});
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        const std::string flags = ReadFile(dir / "usr0.dat");
        EXPECT_EQ(FlagValue(flags, 0), 1) << "end signal: no flags file";
        EXPECT_EQ(FlagValue(flags, 7), 1) << "the ending reached";
    }
    // Before "init" has read them there are no flags of the player's to write.
    TempDir early;
    Game(early, {"#text frame on", kLine, "%", "#init", "#END"});
    RunResult r = RunKador({"--headless", "--fast", early.Path()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(Exists(early / "usr0.dat"));
}

// A message box waiting for its OK (on a real window, Qt's offscreen
// platform) does not keep an end signal from ending the program, which
// still keeps its flags.
TEST(Program, AnEndSignalEndsTheProgramWhileAMessageBoxIsOpen) {
    TempDir dir, runtime, config;
    Game(dir, {"#init", "#graphic draw 0 \"nothere.gsa\"", "#pause 30000", "#END"});
    const auto start = std::chrono::steady_clock::now();
    RunResult r = SignalWhen(dir, {"--fast", dir.Path()}, "nothere",
                             {"XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=offscreen",
                              "XDG_CONFIG_HOME=" + config.Path()});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(r.TimedOut) << "the box kept the program";
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_EQ(FlagValue(ReadFile(dir / "usr0.dat"), 0), 1);
}
