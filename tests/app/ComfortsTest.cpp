// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's comforts with the real program on fixture games: the history
// by wheel and keys, the quick slot, auto mode. None of them may change what
// a run without them does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

const std::string kA = "\x82\xa0\x82\xa0\x82\xa0", kI = "\x82\xa2\x82\xa2\x82\xa2";  // ああ…, いい…
const std::string kU = "\x82\xa4\x82\xa4\x82\xa4", kE = "\x82\xa6\x82\xa6\x82\xa6";  // うう…, ええ…

struct Played {
    RunResult Result;
    std::string Trace;
    std::vector<std::uint8_t> Shot;  // the picture at the end, RGB
};

// A game with the real glyphs, run with input; its trace and its last picture.
Played Play(const TempDir& dir, const std::vector<std::string>& script, const std::string& input) {
    Played run;
    if (!Exists(dir / "gothic2.dat.built")) {
        EXPECT_EQ(RunTool({"font", "build", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", dir / "gothic2.dat"})
                      .ExitCode,
                  0);
        WriteFile(dir / "gothic2.dat.built", "");
    }
    WriteFile(dir / "maincon.scs", ScriptText(script));
    WriteFile(dir / "in.txt", input);
    std::remove((dir / "t.txt").c_str());
    run.Result = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--screenshot", dir / "s.png", "--trace",
                           dir / "t.txt", dir.Path()},
                          "", 30000);
    EXPECT_FALSE(run.Result.TimedOut) << input;
    EXPECT_EQ(run.Result.ExitCode, 0) << input << run.Result.Err;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadPngRgb(dir / "s.png", w, h, run.Shot)) << input;
    run.Trace = ReadFile(dir / "t.txt");
    return run;
}

// The picture without the message window's button strip, which shows only
// once a button has been pressed.
std::vector<std::uint8_t> WithoutButtons(std::vector<std::uint8_t> rgb) {
    if (rgb.size() != 640u * 480 * 3) return rgb;
    for (std::size_t y = 376; y < 464; ++y)
        for (std::size_t x = 610; x < 630; ++x)
            for (std::size_t c = 0; c < 3; ++c) rgb[(y * 640 + x) * 3 + c] = 0;
    return rgb;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// The wheel and Page Up / Page Down step through the history exactly as the
// back and forward buttons do (without drawing the pressed button), and
// never end the page wait.
TEST(Comforts, TheWheelAndPageKeysScrollTheHistoryAsTheButtonsDo) {
    TempDir dir;
    const std::vector<std::string> script = {"#text frame on", kA, kA, kA, kA, "%", kI, kI, "%", "#END"};
    const Played plain = Play(dir, script, "click\n");
    const Played button = Play(dir, script, "click\nclick 620 400\n");
    ASSERT_EQ(plain.Shot.size(), 640u * 480 * 3);
    ASSERT_NE(WithoutButtons(plain.Shot), WithoutButtons(button.Shot)) << "the back button did not scroll";
    struct Case {
        const char* Input;
        bool Back;  // the picture is the back button's (else the unscrolled page's)
    } cases[] = {
        {"click\nwheel up\n", true},
        {"click\nwheel up 100 100\n", true},
        {"click\nkey pageup\n", true},
        {"click\nwheel up\nwheel down\n", false},
        {"click\nkey pageup\nkey pagedown\n", false},
        {"click\nwheel down\n", false},  // nothing further forward
    };
    for (const Case& c : cases) {
        const Played r = Play(dir, script, c.Input);
        EXPECT_EQ(r.Trace, plain.Trace) << c.Input << ": the wait ended";
        EXPECT_TRUE(WithoutButtons(r.Shot) == WithoutButtons(c.Back ? button.Shot : plain.Shot)) << c.Input;
    }
}

// F5 saves the quick slot in the slots' own format (the same bytes as a
// numbered slot saved at the same point, but for the time stamp) and no
// numbered slot; F9 goes back to it; the caption shows on the window only.
TEST(Comforts, QuickSaveAndLoadUseOneSlotOfTheirOwn) {
    TempDir dir;
    const std::vector<std::string> script = {"#text frame on", kA, "%", kI, "%", kU, "%", "#END"};
    const Played plain = Play(dir, script, "");

    const Played saved = Play(dir, script, "key f5\nmenu Save1\ngrab " + (dir / "g.png") + "\n");
    const std::string quick = ReadFile(dir / "KADORQ.usr"), slot = ReadFile(dir / "KADOR1.usr");
    ASSERT_GT(quick.size(), 1163u);
    EXPECT_EQ(quick.substr(12), slot.substr(12));
    for (int n = 2; n <= 20; ++n) EXPECT_FALSE(Exists(dir / ("KADOR" + std::to_string(n) + ".usr"))) << n;
    // The caption is over the window, not in the picture.
    EXPECT_EQ(saved.Shot, plain.Shot);
    int w = 0, h = 0;
    std::vector<std::uint8_t> grab;
    ASSERT_TRUE(ReadPngRgb(dir / "g.png", w, h, grab));
    ASSERT_EQ(grab.size(), plain.Shot.size());
    EXPECT_NE(grab, plain.Shot) << "no caption on the window";

    // Saved at page one: F9 at page three goes back there, and the story
    // runs on from it.
    const Played loaded = Play(dir, script, "click\nclick\nkey f9\nclick\nclick\nclick\n");
    EXPECT_EQ(Count(loaded.Trace, kI), 2) << loaded.Trace;
    EXPECT_NE(loaded.Trace.find("#END"), std::string::npos);
    EXPECT_EQ(ReadFile(dir / "KADORQ.usr"), quick) << "loading changed the slot";

    // No quick slot: F9 does nothing but say so.
    std::remove((dir / "KADORQ.usr").c_str());
    const Played none = Play(dir, script, "key f9\n");
    EXPECT_EQ(none.Trace, plain.Trace);
    EXPECT_EQ(none.Result.Err.find("読み込めません"), std::string::npos) << none.Result.Err;
}

// "A" turns auto mode on: the page waits end by themselves up to the
// choice; the click or key that picks there ends auto mode, so the next page
// waits for the reader again (and the run closes there, before END).
TEST(Comforts, AutoModeTurnsPagesUntilAClickOrKeyEndsIt) {
    TempDir dir;
    const std::vector<std::string> script = {
        "#text frame on", kA, "%", kI, "%", kU, "%",
        "#menu first", "#item 0", "#END", "#item \"\x82\xa0\"", kE, "%", kA, "%", "#END", "#endmenu"};
    for (const char* pick : {"click 100 392\n", "key down\nkey enter\n"}) {
        const Played r = Play(dir, script, std::string("key a\n") + pick);
        EXPECT_EQ(Count(r.Trace, kU), 1) << pick << r.Trace;
        EXPECT_EQ(Count(r.Trace, kE), 1) << pick << ": the item was not picked\n" << r.Trace;
        EXPECT_EQ(r.Trace.find("#END"), std::string::npos) << pick << ": auto mode went on after the pick";
    }
    // Without it the first click only ends the first page.
    const Played manual = Play(dir, script, "click 100 392\n");
    EXPECT_EQ(Count(manual.Trace, kU), 0) << manual.Trace;
}

// Ctrl held passes the pages read before, up to the first line not read;
// what has been read is kept in "read.dat", keyed to the script.
TEST(Comforts, CtrlSkipsReadTextUpToTheFirstUnreadLine) {
    TempDir dir;
    const std::vector<std::string> three = {"#text frame on", kA, "%", kI, "%", kU, "%", "#END"};
    // Nothing read yet: Ctrl passes nothing, and the run closes at page one.
    const Played fresh = Play(dir, three, "hold ctrl\n");
    EXPECT_EQ(Count(fresh.Trace, kI), 0) << fresh.Trace;
    // Page one passed, the run closed at page two: both were before the reader.
    Play(dir, three, "click\n");
    const std::string record = ReadFile(dir / "read.dat");
    ASSERT_EQ(record.size(), 20u + 4 * 2);

    // Ctrl held from page one passes pages one and two and stops at the
    // third, which waits for the reader.
    const Played stopped = Play(dir, three, "hold ctrl\n");
    EXPECT_EQ(Count(stopped.Trace, kU), 1) << stopped.Trace;
    EXPECT_EQ(stopped.Trace.find("#END"), std::string::npos) << "the skip passed a page not read";
    // Now all three are read: Ctrl held runs to the end by itself.
    const Played through = Play(dir, three, "hold ctrl\n");
    EXPECT_NE(through.Trace.find("#END"), std::string::npos) << through.Trace;
    // Without Ctrl the same record changes nothing.
    EXPECT_EQ(Play(dir, three, "").Trace, fresh.Trace);

    // An edited script starts afresh: its key is another, nothing is read.
    std::vector<std::string> four = three;
    four.insert(four.end() - 1, {kE, "%"});
    const Played edited = Play(dir, four, "hold ctrl\n");
    EXPECT_EQ(Count(edited.Trace, kI), 0) << edited.Trace;
    const std::string changed = ReadFile(dir / "read.dat");
    ASSERT_EQ(changed.size(), 20u + 4 * 1);
    EXPECT_EQ(changed.substr(0, 8), "KDREAD01");
    EXPECT_NE(changed.substr(8, 8), record.substr(8, 8)) << "the key did not follow the script";
}

// A record that is not whole is said and replaced; the game plays.
TEST(Comforts, ABrokenReadRecordStartsAfresh) {
    TempDir dir;
    const std::vector<std::string> script = {"#text frame on", kA, "%", kI, "%", "#END"};
    Play(dir, script, "click\nclick\n");
    const std::string good = ReadFile(dir / "read.dat");
    ASSERT_EQ(good.size(), 28u);
    const std::string header = good.substr(0, 16);
    const std::string cases[] = {
        "garbage",
        header + std::string("\xe8\x03\0\0", 4) + good.substr(20),               // 1000 positions, 2 there
        header + std::string("\x02\0\0\0", 4) + good.substr(24) + good.substr(20, 4),  // out of order
        header + std::string("\x01\0\0\0", 4) + std::string("\xff\xff\0\0", 4),     // beyond the script
    };
    for (const std::string& bytes : cases) {
        WriteFile(dir / "read.dat", bytes);
        const Played r = Play(dir, script, "click\nclick\n");
        EXPECT_NE(r.Result.Err.find("read.dat is"), std::string::npos) << r.Result.Err;
        EXPECT_NE(r.Trace.find("#END"), std::string::npos);
        EXPECT_EQ(ReadFile(dir / "read.dat"), good);
    }
}

// The text out on standard output: the lines as drawn (a centred line without
// its mark), each choice item shown, one a line in UTF-8; a file that cannot
// be written is said before anything runs.
TEST(Comforts, TheTextOutWritesTheLinesAndItemsAsShown) {
    TempDir dir;
    WriteFile(dir / "maincon.scs",
              ScriptText({"#text frame on", kA, "$$" + kI, "%", "$", kU, "%", "#menu first", "#item \"\x82\xa4\"", kE,
                          "%", "#item \"\x82\xa6\x82\xa8\"", kE, "%", "#endmenu"}));
    WriteFile(dir / "in.txt", "click\nclick\n");
    const RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--text-out", "-", dir.Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "あああ\nいいい\nううう\nう\nえお\n");

    for (const std::string& target : {dir.Path(), dir / "missing/t.txt"}) {
        const RunResult bad = RunKador({"--headless", "--fast", "--input", dir / "in.txt", "--text-out", target, dir.Path()});
        EXPECT_EQ(bad.ExitCode, 2) << target;
        EXPECT_NE(bad.Err.find("cannot write the text file " + target), std::string::npos) << bad.Err;
    }
}

// The preferences are reached from F2 and from the pop-up's last item; a
// headless run says so, changes nothing and plays on.
TEST(Comforts, ThePreferencesAreReachedByF2AndThePopUp) {
    TempDir dir;
    const std::vector<std::string> script = {"#text frame on", kA, "%", kI, "%", "#END"};
    const Played plain = Play(dir, script, "click\n");
    for (const char* open : {"key f2\n", "menu Prefs\n"}) {
        const Played r = Play(dir, script, std::string(open) + "click\n");
        EXPECT_NE(r.Result.Err.find("環境設定"), std::string::npos) << open << r.Result.Err;
        EXPECT_EQ(r.Trace, plain.Trace) << open;
    }
}

// A headless run reads no preferences of the user's: with Ctrl set to pass
// text not read, a game never read still stops at its first page; the file
// is left as it was.
TEST(Comforts, AHeadlessRunReadsNoPreferences) {
    TempDir dir, config, runtime;
    const std::string conf = "[text]\nskipAll=true\n";
    std::filesystem::create_directories(config / "kador");
    WriteFile(config / "kador/kador.conf", conf);
    WriteFile(dir / "maincon.scs", ScriptText({"#text frame on", kA, "%", kI, "%", "#END"}));
    WriteFile(dir / "in.txt", "hold ctrl\n");
    const RunResult r = testsupport::Run(
        KadorBin(), {"--headless", "--fast", "--input", dir / "in.txt", "--trace", dir / "t.txt", dir.Path()},
        {"XDG_CONFIG_HOME=" + config.Path(), "XDG_RUNTIME_DIR=" + runtime.Path()});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Count(ReadFile(dir / "t.txt"), kI), 0) << "the skip of all text was read from the user's file";
    EXPECT_EQ(ReadFile(config / "kador/kador.conf"), conf);
}

// On the real clock, with the preference that a click shows the page (read
// by a run on a window, Qt's offscreen platform): a click while the first of
// three lines is typed (20 characters at 36 ms) brings the page's three lines
// at once. Without the preference the click waits for the page's end, and the
// text out's lines come a line's typing apart.
TEST(Comforts, AClickWhileAPageIsTypedShowsAllOfItWhenTheReaderWantsIt) {
    std::string line;
    for (int i = 0; i < 20; ++i) line += "\x82\xa0";
    // The milliseconds from the text out's first line to its last.
    auto spread = [&](bool preference) {
        TempDir dir, config, runtime;
        std::filesystem::create_directories(config / "kador");
        WriteFile(config / "kador/kador.conf", preference ? "[text]\nclickShowsPage=true\n" : "");
        WriteFile(dir / "maincon.scs", ScriptText({"#init", "#text frame on", "#text wait 2", line, line, line, "%"}));
        WriteFile(dir / "in.txt", "typing\nclick\n");
        const std::string shell =
            "\"$0\" --input \"$1/in.txt\" --text-out - \"$1\" | while IFS= read -r l; do date +%s%N; done\n";
        const RunResult r = testsupport::Run(
            "/bin/sh", {"-c", shell, KadorBin(), dir.Path()},
            {"XDG_CONFIG_HOME=" + config.Path(), "XDG_RUNTIME_DIR=" + runtime.Path(), "SDL_AUDIODRIVER=dummy",
             "QT_QPA_PLATFORM=offscreen"},
            30000);
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        std::vector<long long> at;
        std::istringstream lines(r.Out);
        for (std::string l; std::getline(lines, l);) at.push_back(std::stoll(l) / 1000000);
        EXPECT_EQ(at.size(), 3u) << r.Out << r.Err;
        return at.size() == 3 ? at[2] - at[0] : -1;
    };
    const long long on = spread(true), off = spread(false);
    EXPECT_GE(on, 0);
    EXPECT_LT(on, 300) << "ms from the first line to the last, with the preference";
    EXPECT_GE(off, 1300) << "ms from the first line to the last, without it";
}
