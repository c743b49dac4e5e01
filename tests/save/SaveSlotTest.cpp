// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading with the real program: a fixture game is played with
// scripted input, saved from the pop-up menu at a page or a choice, and
// loaded in a fresh run; the statement trace shows where it went on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/SlotBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Story lines ("あいう", "かきく", "さしす", "たちつ"), Shift_JIS.
const std::string kA = "\x82\xa0\x82\xa2\x82\xa4";
const std::string kB = "\x82\xa9\x82\xab\x82\xad";
const std::string kC = "\x82\xb3\x82\xb5\x82\xb7";
const std::string kD = "\x82\xbd\x82\xbf\x82\xc2";

constexpr std::size_t kHeaderBytes = 1163;
constexpr std::uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

const std::vector<std::string> kScript = {
    "#int score = 1",                 // 0
    "#init",                          // 1
    "#graphic draw 4 \"red.bmp\"",    // 2
    "#graphic effect 0, 4, 3, 0",     // 3
    "#text frame on",                 // 4
    kA,                               // 5   page A
    "%",                              // 6
    "#gosub sub",                     // 7
    "#if score = 7",                  // 8
    kB,                               // 9   page B: after the return
    "#endif",                         // 10
    "%",                              // 11
    "#menu pick",                     // 12
    "#item \"\x82\xc4\x82\xc6\"",    // 13  "てと"
    kD,                               // 14  page D: the item's branch
    "%",                              // 15
    "#endmenu",                       // 16
    "#END",                           // 17
    "#:sub",                          // 18
    "#score = 7",                     // 19
    "#graphic draw 4 \"blue.bmp\"",   // 20
    "#graphic effect 0, 4, 3, 0",     // 21
    kC,                               // 22  page C: in the subroutine
    "%",                              // 23
    "#return",                        // 24
};

std::int32_t LineStart(std::size_t k) { return testsupport::LineStart(kScript, k); }

struct Game {
    TempDir Dir;
    std::string Folder = Dir.Path() + "/game";

    Game() {
        WriteFile(Folder + "/maincon.scs", ScriptText(kScript));
        WriteFile(Folder + "/Graphics/red.bmp", screentest::Bmp24(640, 480, [](int, int) { return kRed; }));
        WriteFile(Folder + "/Graphics/blue.bmp", screentest::Bmp24(640, 480, [](int, int) { return kBlue; }));
    }

    struct Played {
        RunResult Result;
        std::vector<std::string> Trace;  // "maincon.scs:LINE: position: statement" lines
        std::uint32_t Pixel = 0;         // of the last screenshot at (320, 100)
    };

    // One run with the input lines; the trace and the screenshot afterwards.
    Played Play(const std::vector<std::string>& input, std::vector<std::string> args = {},
                const std::vector<std::string>& wrapper = {}) {
        WriteFile(Dir / "input.txt", ScriptText(input));
        std::remove((Dir / "trace.txt").c_str());
        std::remove((Dir / "shot.png").c_str());
        std::vector<std::string> all = {"--headless", "--fast", "--input", Dir / "input.txt", "--screenshot",
                                        Dir / "shot.png"};
        if (wrapper.empty()) all.insert(all.end(), {"--trace", Dir / "trace.txt"});
        all.insert(all.end(), args.begin(), args.end());
        all.push_back(Folder);
        Played p;
        if (wrapper.empty()) {
            p.Result = RunKador(all);
        } else {
            std::vector<std::string> w(wrapper.begin() + 1, wrapper.end());
            w.push_back(KadorBin());
            w.insert(w.end(), all.begin(), all.end());
            // The lock folder must belong to the user the program runs as.
            TempDir runtime;
            if (::geteuid() == 0 && wrapper[0] == "/usr/bin/setpriv" && ::chown(runtime.Path().c_str(), 65534, 65534) != 0)
                ADD_FAILURE() << "cannot hand the runtime folder over";
            p.Result = Run(wrapper[0], w, {"XDG_RUNTIME_DIR=" + runtime.Path(), "XDG_DATA_HOME=" + Dir / "xdg",
                                           "HOME=" + Dir / "home"});
        }
        const std::string trace = ReadFile(Dir / "trace.txt");
        std::size_t at = 0;
        while (at < trace.size()) {
            std::size_t end = trace.find('\n', at);
            if (end == std::string::npos) end = trace.size();
            p.Trace.push_back(trace.substr(at, end - at));
            at = end + 1;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgb;
        if (ReadPngRgb(Dir / "shot.png", w, h, rgb) && w == 640 && h == 480) {
            const std::size_t i = (100 * 640 + 320) * 3;
            p.Pixel = static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
        }
        return p;
    }

    std::string Slot(int n) const { return ReadFile(Folder + "/KADOR" + std::to_string(n) + ".usr"); }
};

// A trace line: "maincon.scs:LINE: POSITION: text" of script line index line.
std::string At(std::size_t line) {
    return "maincon.scs:" + std::to_string(line + 1) + ": " + std::to_string(LineStart(line)) + ": " + kScript[line];
}

// The statements that ran after the one at line (its first run), or all.
std::vector<std::string> After(const std::vector<std::string>& trace, const std::string& first) {
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == first) return {trace.begin() + static_cast<std::ptrdiff_t>(i) + 1, trace.end()};
    return {};
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

// Saved in a subroutine, loaded in a fresh run from the first page: the
// game goes on at the saved page with its picture, its variables and its
// call stack, and returns to the right place.
TEST(SaveSlots, ASlotSavedInASubroutineResumesAndReturnsInAFreshRun) {
    Game g;
    const std::time_t before = std::time(nullptr);
    Game::Played saved = g.Play({"click", "menu Save2", "click", "click"});
    ASSERT_EQ(saved.Result.ExitCode, 0) << saved.Result.Err;
    const std::string slot = g.Slot(2);
    // One menu, one call frame, the 22 system flags and "score".
    ASSERT_EQ(slot.size(), 1325u + 88 * 1 + 16 * 1 + 44 * 23) << saved.Result.Err;
    // The resume point is the page start, in the interpreter's block.
    EXPECT_EQ(ReadLE32(slot, 1163), LineStart(22));
    // The time stamp: local time of the save, two digits each.
    char expect[2][16];
    for (int k = 0; k < 2; ++k) {
        const std::time_t t = k == 0 ? before : std::time(nullptr);
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(expect[k], sizeof expect[k], "%y%m%d%H%M", &local);
    }
    const std::string minute = slot.substr(0, 10);
    EXPECT_TRUE(minute == expect[0] || minute == expect[1]) << minute;

    Game::Played loaded = g.Play({"menu Load2"});
    ASSERT_EQ(loaded.Result.ExitCode, 0) << loaded.Result.Err;
    EXPECT_EQ(loaded.Pixel, kBlue);  // the subroutine's picture, rebuilt from the layer lists
    std::vector<std::string> after = After(loaded.Trace, At(5));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0], At(6));
    EXPECT_EQ(after[1], At(22));  // the saved page, not the page after A

    loaded = g.Play({"menu Load2", "click", "click"});
    after = After(loaded.Trace, At(22));
    const std::vector<std::string> expected = {At(23), At(24), At(8), At(9), At(10), At(11)};
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 6), expected);
}

// A save at a choice resumes at the "menu" line and shows the choice again;
// a load at a choice abandons it.
TEST(SaveSlots, SavingAndLoadingWorkAtAChoice) {
    Game g;
    // Page A, page C, page B, then the choice: saved there.
    Game::Played saved = g.Play({"click", "click", "click", "menu Save1"});
    ASSERT_EQ(saved.Result.ExitCode, 0) << saved.Result.Err;
    ASSERT_TRUE(Exists(g.Folder + "/KADOR1.usr")) << saved.Result.Err;
    EXPECT_EQ(ReadLE32(g.Slot(1), 1163), LineStart(12));

    Game::Played loaded = g.Play({"menu Load1", "click 100 392"});
    std::vector<std::string> after = After(loaded.Trace, At(5));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1], At(12));  // the menu statement again
    EXPECT_TRUE(Has(after, At(14))) << "the choice was shown and taken";

    // Slot 2 at page C; loaded at the choice.
    ASSERT_EQ(g.Play({"click", "menu Save2"}).Result.ExitCode, 0);
    loaded = g.Play({"click", "click", "click", "menu Load2", "click"});
    after = After(loaded.Trace, At(12));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], At(22));
    EXPECT_EQ(after[1], At(23));
}

// Any file laid out as a slot loads, whoever wrote it.
TEST(SaveSlots, ASlotMadeByHandLoadsAndResumesAtItsPage) {
    Game g;
    SlotBytes s;
    s.Pictures[0].Layers[0] = {true, "blue.bmp", 0, 0};
    s.Pictures[0].Empty = 0;
    s.Block.Resume = LineStart(8);
    s.Block.Menus.assign(1, std::vector<std::int32_t>(22, 0));
    s.Block.Variables = {{"score", 7}};
    // The hero's names as a name entry would have left them ("山田", "花子").
    s.Names[2] = "\x8e\x52\x93\x63";
    s.Names[3] = "\x89\xd4\x8e\x71";
    WriteFile(g.Folder + "/kador5.USR", s.Bytes());  // any letter case
    Game::Played loaded = g.Play({"menu Load5", "menu Save6"});
    ASSERT_EQ(loaded.Result.ExitCode, 0) << loaded.Result.Err;
    EXPECT_EQ(loaded.Pixel, kBlue);
    const std::vector<std::string> after = After(loaded.Trace, At(6));
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[0], At(8));
    EXPECT_EQ(after[1], At(9));  // score is 7
    // Saved again at once: the loaded names and layer lists are the game's now.
    const std::string again = g.Slot(6);
    ASSERT_GE(again.size(), kHeaderBytes);
    EXPECT_EQ(again.substr(12, 96), s.Bytes().substr(12, 96));
    EXPECT_EQ(again.substr(108, 208), s.Bytes().substr(108, 208));
}

// A slot that is not whole, or holds more than the tables, is refused with
// the load message and the game goes on exactly as it would have.
TEST(SaveSlots, ABadSlotIsRefusedAndTheGameGoesOnUnchanged) {
    Game g;
    const Game::Played plain = g.Play({"click", "click"});
    struct Case {
        const char* What;
        std::string Bytes;
    };
    SlotBytes manyVariables;
    manyVariables.Block.VariableCount = 501;
    SlotBytes badName;
    badName.Pictures[2].Layers[8].Name = std::string(14, 'n');
    SlotBytes good;
    good.Block.Variables = {{"score", 7}};
    const Case cases[] = {
        {"501 variables", manyVariables.Bytes()},
        {"a layer name without its NUL", badName.Bytes()},
        {"cut short", good.Bytes().substr(0, good.Bytes().size() - 3)},
    };
    for (const Case& c : cases) {
        WriteFile(g.Folder + "/KADOR4.usr", c.Bytes);
        const Game::Played p = g.Play({"menu Load4", "click", "click"});
        EXPECT_NE(p.Result.Err.find("指定ファイルが読み込めません。"), std::string::npos) << c.What;
        EXPECT_EQ(p.Trace, plain.Trace) << c.What;
        EXPECT_EQ(p.Pixel, plain.Pixel) << c.What;
    }
}

// A write that fails (here: beyond the file-size limit, as on a full disk)
// says so and keeps the earlier slot whole; the game goes on.
TEST(SaveSlots, AFailedWriteKeepsTheEarlierSlot) {
    Game g;
    ASSERT_EQ(g.Play({"menu Save1"}).Result.ExitCode, 0);
    const std::string earlier = g.Slot(1);
    ASSERT_GT(earlier.size(), 1325u);
    const Game::Played p =
        g.Play({"click", "menu Save1", "click"}, {}, {"/usr/bin/prlimit", "--fsize=1024"});
    EXPECT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_NE(p.Result.Err.find("書き込めません。"), std::string::npos) << p.Result.Err;
    EXPECT_EQ(g.Slot(1), earlier);
    for (const auto& e : std::filesystem::directory_iterator(g.Folder))
        EXPECT_EQ(e.path().filename().string().find("KADOR1.usr."), std::string::npos) << "left behind: " << e.path();
}

// A game folder the program cannot write: the saves go to the data home,
// with the game's own slots (the quick slot too) copied there the first time.
TEST(SaveSlots, AReadOnlyGameFolderSavesInTheDataHome) {
    Game g;
    WriteFile(g.Folder + "/KADOR1.usr", SlotBytes{}.Bytes());
    WriteFile(g.Folder + "/KADORQ.usr", SlotBytes{}.Bytes());
    std::vector<std::string> wrapper;
    if (::geteuid() == 0)
        wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    else
        wrapper = {"/usr/bin/env"};
    ::chmod(g.Dir.Path().c_str(), 0777);
    for (const auto& e : std::filesystem::recursive_directory_iterator(g.Folder))
        ::chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444);
    ::chmod(g.Folder.c_str(), 0555);
    const Game::Played p = g.Play({"menu Save2"}, {}, wrapper);
    ::chmod(g.Folder.c_str(), 0755);
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_FALSE(Exists(g.Folder + "/KADOR2.usr"));
    std::string saves;
    for (const auto& e : std::filesystem::directory_iterator(g.Dir / "xdg/kador")) saves = e.path().string();
    ASSERT_FALSE(saves.empty());
    EXPECT_EQ(std::filesystem::path(saves).filename().string().rfind("game-", 0), 0u) << saves;
    EXPECT_NE(p.Result.Err.find(saves), std::string::npos) << p.Result.Err;
    EXPECT_EQ(ReadFile(saves + "/KADOR1.usr"), SlotBytes{}.Bytes());
    EXPECT_EQ(ReadFile(saves + "/KADORQ.usr"), SlotBytes{}.Bytes());
    EXPECT_TRUE(Exists(saves + "/KADOR2.usr"));
    struct stat st {};
    ASSERT_EQ(::stat(saves.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // --save-dir chooses the folder outright.
    const Game::Played chosen = g.Play({"menu Save3"}, {"--save-dir", g.Dir / "mine"});
    ASSERT_EQ(chosen.Result.ExitCode, 0) << chosen.Result.Err;
    EXPECT_TRUE(Exists(g.Dir / "mine/KADOR3.usr"));
    EXPECT_FALSE(Exists(g.Folder + "/KADOR3.usr"));
}

// The music comes back as it was saved: playing, paused, only opened or
// closed; what played before the load stops first.
TEST(SaveSlots, TheMusicComesBackAsItWasSaved) {
    TempDir dir;
    const std::string folder = dir.Path() + "/game";
    std::filesystem::create_directories(folder + "/music");
    ASSERT_EQ(RunTool({"midi", SourceDir() + "/demo/music/search.txt", folder + "/music/search.mid"}).ExitCode, 0);
    const std::vector<std::string> script = {"#music load \"search.mid\"", "#music on", kA, "%", kB, "%", "#END"};
    WriteFile(folder + "/maincon.scs", ScriptText(script));
    const std::int32_t pageB = static_cast<std::int32_t>(script[0].size() + script[1].size() + kA.size() + 1 + 4 * 2);
    struct Case {
        std::uint8_t Saved;
        const char* Name;
    } cases[] = {{2, "search.mid"}, {3, "search.mid"}, {1, "search.mid"}, {0, ""}};
    for (const Case& c : cases) {
        SlotBytes s;
        s.MusicState = c.Saved;
        s.MusicName = c.Name;
        s.Block.Resume = pageB;
        WriteFile(folder + "/KADOR1.usr", s.Bytes());
        std::remove((folder + "/KADOR2.usr").c_str());
        WriteFile(dir / "in.txt", "menu Load1\nmenu Save2\n");
        const RunResult r = RunKador({"--headless", "--fast", "--input", dir / "in.txt", folder});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const std::string again = ReadFile(folder + "/KADOR2.usr");
        ASSERT_GT(again.size(), kHeaderBytes) << r.Err;
        EXPECT_EQ(static_cast<int>(static_cast<std::uint8_t>(again[1148])), c.Saved) << "saved " << int(c.Saved);
        EXPECT_EQ(std::string(again.c_str() + 1149), c.Name);
        EXPECT_EQ(r.Err.find("音楽の再生に失敗しました。"), std::string::npos) << r.Err;
    }
}

// A line that shows the hero's name: a slot whose name the message window
// cannot show is refused with the load message, and the running game goes
// on to its end instead of stopping at that line; a fine name loads and is
// shown.
TEST(SaveSlots, ASlotWithANameTheWindowCannotShowIsRefusedAndTheGameGoesOn) {
    TempDir dir;
    const std::string folder = dir.Path() + "/game";
    const std::string taro = "\x91\xbe\x98\x59";  // "太郎", the default given name
    const std::vector<std::string> script = {"#text frame on", kA, "%", taro + kB, "%", "#END"};
    WriteFile(folder + "/maincon.scs", ScriptText(script));
    WriteFile(dir / "in.txt", "menu Load1\nclick\nclick\n");
    struct Case {
        const char* What;
        std::string Name;
        bool Loads;
    } cases[] = {
        {"half-width", "ab", false},
        {"a lead byte cut off", "\x91\xbe\x98", false},
        {"fine", "\x89\xd4\x8e\x71", true},  // "花子"
    };
    for (const Case& c : cases) {
        SlotBytes s;
        s.Names[3] = c.Name;  // the kanji given name
        s.Block.Resume = testsupport::LineStart(script, 3);
        WriteFile(folder + "/KADOR1.usr", s.Bytes());
        const std::string trace = dir / "trace.txt";
        std::remove(trace.c_str());
        const RunResult r = RunKador({"--headless", "--fast", "--trace", trace, "--input", dir / "in.txt", folder});
        EXPECT_EQ(r.ExitCode, 0) << c.What << ": " << r.Err;
        EXPECT_EQ(r.Err.find("半角文字は表示できません。"), std::string::npos) << c.What << ": " << r.Err;
        EXPECT_EQ(r.Err.find("指定ファイルが読み込めません。") == std::string::npos, c.Loads) << c.What << ": " << r.Err;
        // Both go on to the end: the loaded game at the name's page, the
        // refused one through page A first.
        const std::string ran = ReadFile(trace);
        EXPECT_NE(ran.find(": #END"), std::string::npos) << c.What << ": " << ran;
    }
}
