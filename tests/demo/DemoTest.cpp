// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled demo game played end to end with scripted input: each branch of
// its menu, checked through the statement trace, the screenshots and the
// flags file it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A private copy of the demo folder, so runs never share their flags file.
struct DemoCopy {
    TempDir Dir;
    DemoCopy() {
        for (const char* name : {"maincon.scs", "gothic2.dat"})
            fs::copy_file(fs::path(KADOR_DEMO_DIR) / name, Dir / name);
        fs::copy(fs::path(KADOR_DEMO_DIR) / "Graphics", Dir / "Graphics", fs::copy_options::recursive);
        fs::copy(fs::path(KADOR_DEMO_DIR) / "music", Dir / "music", fs::copy_options::recursive);
    }
};

struct Play {
    RunResult Result;
    std::string Trace;  // Shift_JIS statements, "position: text" a line
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Rgb;
    std::string Flags;
    bool Ran(const std::string& utf8) const { return Trace.find(Utf8ToSjis(utf8)) != std::string::npos; }
    int Count(const std::string& utf8) const {
        const std::string s = Utf8ToSjis(utf8);
        int n = 0;
        for (std::size_t at = Trace.find(s); at != std::string::npos; at = Trace.find(s, at + 1)) ++n;
        return n;
    }
    // Channels at a picture point.
    int R(int x, int y) const { return Rgb[At(x, y)]; }
    int G(int x, int y) const { return Rgb[At(x, y) + 1]; }
    int B(int x, int y) const { return Rgb[At(x, y) + 2]; }
    // The first byte of the pixel at (x, y) in Rgb.
    std::size_t At(int x, int y) const { return static_cast<std::size_t>((y * Width + x) * 3); }
};

// The title's name entry: the default names erased and やまだ はなこ / 山田 花子
// typed in their place, then confirmed.
std::string NamingInput() {
    const std::string bs = "key backspace\n";
    return "click 300 200\n" + bs + bs + bs + bs + "type やまだ\nkey tab\n" + bs + bs + bs + "type はなこ\nkey tab\n" + bs +
           bs + "type 山田\nkey tab\n" + bs + bs + "type 花子\nmove 300 360\nclick 300 360\n";
}

// One run of the demo in the given copy (its slots and flags stay there).
// extra: more options.
Play PlayDemo(const std::string& input, const DemoCopy& demo, const std::vector<std::string>& extra = {}) {
    WriteFile(demo.Dir / "in.txt", input);
    Play p;
    std::vector<std::string> args = {"--headless", "--fast", "--input", demo.Dir / "in.txt", "--screenshot",
                                     demo.Dir / "shot.png", "--trace", demo.Dir / "trace.txt"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(demo.Dir.Path());
    p.Result = RunKador(args, "", 240000);
    p.Trace = ReadFile(demo.Dir / "trace.txt");
    ReadPngRgb(demo.Dir / "shot.png", p.Width, p.Height, p.Rgb);
    p.Flags = ReadFile(demo.Dir / "usr0.dat");
    return p;
}

Play PlayDemo(const std::string& input) {
    DemoCopy demo;
    return PlayDemo(input, demo);
}

std::string Clicks(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "click\n";
    return s;
}

// The title menu: its first button opens the game-start menu, whose first
// button starts a new game and second opens the load screen.
const std::string kNewGame = "click 300 130\nclick 300 150\n";
const std::string kLoadScreen = "click 300 130\nclick 300 240\n";

// The menu's items lie in the message window's left column, 16 pixels apart.
const std::string kSitItem = "click 100 392\n", kWaitItem = "click 100 408\n", kSeaItem = "click 100 424\n";

}  // namespace

TEST(Demo, StopsAtTheMenuWithItsChoicesOverTheBackground) {
    Play p = PlayDemo(kNewGame + Clicks(4));
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_EQ(p.Result.Err.find("半角"), std::string::npos) << p.Result.Err;
    ASSERT_EQ(p.Width, 640);
    EXPECT_TRUE(p.Ran("#menu walk"));
    EXPECT_FALSE(p.Ran("「それじゃあ、海へ行こう。」"));
    // The figure stands on the field; the message window is a blue panel
    // with the item texts typed in white.
    EXPECT_GT(p.R(330, 250), 150);
    EXPECT_LT(p.G(330, 250), 120);
    int light = 0, blue = 0;
    for (int y = 386; y < 402; ++y)
        for (int x = 18; x < 140; ++x) light += p.R(x, y) > 200 && p.G(x, y) > 200;
    for (int x = 200; x < 600; x += 10) blue += p.B(x, 450) > p.R(x, 450) + 40;
    EXPECT_GT(light, 30) << "no item text in the first cell";
    EXPECT_EQ(blue, 40);
    // Closing mid-story keeps the flags and settings: the first-run speed
    // test is done, no ending is reached.
    ASSERT_EQ(p.Flags.size(), 100u) << "closing mid-story lost the flags";
    EXPECT_EQ(p.Flags[4 * 0], 1);
    EXPECT_EQ(p.Flags[4 * 1], 0);
}

TEST(Demo, EveryBranchOfTheMenuAndTheWayToTheEnd) {
    // Cancel first, then the view three times (case 1, case 2, default),
    // the night once; that unlocks the sea, which leaves the menu.
    const std::string input = kNewGame + Clicks(4) + "rclick 100 400\n" + Clicks(1) + kSitItem + Clicks(1) + kSitItem +
                              Clicks(1) + kSitItem + Clicks(1) + kWaitItem + Clicks(2) + kSeaItem + Clicks(13);
    // Closed on the last page; then once more with its click and one that
    // cuts the staff roll short.
    Play p = PlayDemo(input);
    Play end = PlayDemo(input + Clicks(2));
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_TRUE(p.Ran("（今は、まだ決められない。）"));
    EXPECT_EQ(p.Count("丘の端に立つと、町がひと目で見わたせた。"), 1);
    EXPECT_EQ(p.Count("もう一度、町を見下ろした。"), 1);
    EXPECT_EQ(p.Count("町はもう、すっかり見慣れた景色になった。"), 1);
    EXPECT_EQ(p.Count("草の上に寝ころんで、空が暗くなるのを待った。"), 1);
    EXPECT_TRUE(p.Ran("――おしまい。"));
    ASSERT_EQ(p.Flags.size(), 100u);
    EXPECT_EQ(p.Flags[4 * 1], 0) << "completed before the end";
    // The end: the staff roll with the tower's music, which then fades out,
    // and the title menu again, where the program was closed.
    ASSERT_EQ(end.Result.ExitCode, 0) << end.Result.Err;
    const std::size_t clear = end.Trace.find("#game clear");
    ASSERT_NE(clear, std::string::npos);
    const std::size_t roll = end.Trace.find("#staffroll", clear), fade = end.Trace.find("#music off 2", clear),
                      title = end.Trace.find("#startmenu", clear);
    ASSERT_NE(roll, std::string::npos);
    ASSERT_NE(fade, std::string::npos);
    ASSERT_NE(title, std::string::npos);
    EXPECT_LT(roll, fade);
    EXPECT_LT(fade, title);
    EXPECT_FALSE(end.Ran("#END"));
    // "game clear" reached: the flags file says the game was completed.
    ASSERT_EQ(end.Flags.size(), 100u);
    EXPECT_EQ(end.Flags[4 * 0], 1);  // clearinit: the first-run speed test ran
    EXPECT_EQ(end.Flags[4 * 1], 1);  // cleargame
    // The last picture is the foot of the tower scroll: grey tower, sky beside it.
    ASSERT_EQ(p.Width, 640);
    EXPECT_NEAR(p.R(320, 200), 0x8a, 8);
    EXPECT_GT(p.B(100, 200), p.R(100, 200));
    // It is the scroll's final view, the tower picture's last 480 rows, not
    // the last frame of the moving scroll (which a step of 2 shows squeezed):
    // the margin left of the message window matches it row for row, so the
    // window's panel, taken from that view, joins the picture around it.
    TempDir decoded;
    ASSERT_EQ(RunTool({"decode", fs::path(KADOR_DEMO_DIR) / "Graphics/tower.gsa", decoded / "tower.png"}).ExitCode, 0);
    int w = 0, h = 0;
    std::vector<std::uint8_t> tower;
    ASSERT_TRUE(ReadPngRgb(decoded / "tower.png", w, h, tower));
    ASSERT_EQ(h, 960);
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int c = 0; c < 3; ++c)
            differing += tower[static_cast<std::size_t>(((480 + y) * w + 5) * 3 + c)] != p.Rgb[p.At(5, y) + static_cast<std::size_t>(c)];
    EXPECT_EQ(differing, 0) << "the screen is not the scroll's final view";
}

TEST(Demo, TheSeaIsOfferedOnlyAfterTheNight) {
    // A click on the third cell before the night picked anything there is
    // no item: the reader stays in the menu.
    Play p = PlayDemo(kNewGame + Clicks(4) + kSeaItem + kSitItem + Clicks(1));
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_FALSE(p.Ran("「それじゃあ、海へ行こう。」"));
    EXPECT_TRUE(p.Ran("丘の端に立つと、町がひと目で見わたせた。"));
}

// Saved on the sea page, inside the subroutine after the menu, and loaded
// in a fresh run from the title menu's load screen: the story goes on from there to the
// end exactly as it did in the run that saved it.
TEST(Demo, AGameSavedAfterTheMenuLoadsAndPlaysOnToTheSameEnd) {
    DemoCopy demo;
    const std::string toTheSea = kNewGame + Clicks(4) + kWaitItem + Clicks(2) + kSeaItem + Clicks(1);
    const Play saved = PlayDemo(toTheSea + "menu Save1\n" + Clicks(15), demo);
    ASSERT_EQ(saved.Result.ExitCode, 0) << saved.Result.Err;
    ASSERT_TRUE(fs::exists(demo.Dir / "KADOR1.usr"));
    fs::remove(demo.Dir / "usr0.dat");
    // Loaded from the title menu's load screen: slot 1 is its first button.
    const Play loaded = PlayDemo(kLoadScreen + "click 100 165\n" + Clicks(15), demo);
    ASSERT_EQ(loaded.Result.ExitCode, 0) << loaded.Result.Err;
    const std::string sea = Utf8ToSjis("右クリックの「セーブ」で、この場面を残せるよ。");
    const std::size_t a = saved.Trace.find(sea), b = loaded.Trace.find(sea);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(loaded.Trace.substr(b), saved.Trace.substr(a));
    EXPECT_FALSE(loaded.Ran("「それじゃあ、海へ行こう。」"));  // not replayed: resumed
    EXPECT_TRUE(loaded.Ran("#staffroll"));
    EXPECT_EQ(loaded.Rgb, saved.Rgb);
    // The flags agree; the message window's state (value 4) may not: the load
    // screen sets the window's state itself.
    ASSERT_EQ(loaded.Flags.size(), 100u);
    ASSERT_EQ(saved.Flags.size(), 100u);
    EXPECT_EQ(loaded.Flags.substr(0, 16), saved.Flags.substr(0, 16));
    EXPECT_EQ(loaded.Flags.substr(20), saved.Flags.substr(20));
}

// The demo from its title menu: the hero named in the name entry, a new
// game saved on its first page, the program quit from the title, started
// again and the game loaded from the load screen: the names come back with
// the page.
TEST(Demo, NamesTypedAtTheTitleLiveOnThroughASaveAndALoad) {
    DemoCopy demo;
    const Play named = PlayDemo(NamingInput() + kNewGame + "menu Save2\n", demo);
    ASSERT_EQ(named.Result.ExitCode, 0) << named.Result.Err;
    const std::string slot = ReadFile(demo.Dir / "KADOR2.usr");
    ASSERT_GT(slot.size(), 108u) << named.Result.Err;
    EXPECT_EQ(std::string(slot.c_str() + 12), Utf8ToSjis("やまだ"));
    EXPECT_EQ(std::string(slot.c_str() + 12 + 48), Utf8ToSjis("花子"));
    EXPECT_EQ(std::string(slot.c_str() + 12 + 64), Utf8ToSjis("は、な、こ"));

    // Quit from the title, then start again and load slot 2 (its first
    // column's second button), and save it once more as slot 3.
    ASSERT_EQ(PlayDemo("move 300 350\nclick 300 350\n", demo).Result.ExitCode, 0);
    const Play loaded = PlayDemo(kLoadScreen + "move 100 215\nclick 100 215\nmenu Save3\n", demo);
    ASSERT_EQ(loaded.Result.ExitCode, 0) << loaded.Result.Err;
    EXPECT_TRUE(loaded.Ran("高橋太郎は、見知らぬ丘の上で目を覚ました。"));
    const std::string again = ReadFile(demo.Dir / "KADOR3.usr");
    ASSERT_GT(again.size(), 108u) << loaded.Result.Err;
    EXPECT_EQ(again.substr(12, 96), slot.substr(12, 96));
}

// The text out: each story line as it is shown with the names the reader
// typed in place of the default ones, and the menu's items, in UTF-8.
TEST(Demo, TheTextOutHasTheLinesWithTheReadersNamesAndTheItems) {
    DemoCopy demo;
    const Play p = PlayDemo(NamingInput() + kNewGame + Clicks(4), demo, {"--text-out", demo.Dir / "text.txt"});
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_EQ(ReadFile(demo.Dir / "text.txt"),
              "「……ここ、どこだろう。」\n"
              "山田花子は、見知らぬ丘の上で目を覚ました。\n"
              "空は高く、風がやわらかい。\n"
              "遠くに、小さな町の屋根が見える。\n"
              "「やっと起きた。はなこ、ずっと寝てたんだよ。」\n"
              "振り向くと、赤い服の女の子が立っていた。\n"
              "「わたしはミナ。この丘の案内係なの。」\n"
              "「どうしてぼくの名前を？」\n"
              "「花子のことなら、なんでも知ってるよ。」\n"
              "ミナはいたずらっぽく笑った。\n"
              "「せっかくだから、少し歩いてみない？」\n"
              "ミナはそう言って、丘の向こうを指さした。\n"
              "右クリックのメニューで、文字の速さも変えられるよ。\n"
              "町を見下ろす\n"
              "夜まで待つ\n");
}

// The demo's help page is what the help item opens.
TEST(Demo, TheHelpItemOpensTheDemosHelpPage) {
    DemoCopy demo;
    fs::copy_file(fs::path(KADOR_DEMO_DIR) / "Pelvan.html", demo.Dir / "Pelvan.html");
    Play p = PlayDemo(kNewGame + "menu help\n", demo);
    ASSERT_EQ(p.Result.ExitCode, 0) << p.Result.Err;
    EXPECT_NE(p.Result.Err.find("help: " + (demo.Dir / "Pelvan.html") + "\n"), std::string::npos) << p.Result.Err;
    EXPECT_NE(ReadFile(demo.Dir / "Pelvan.html").find("<h1>カドール デモ</h1>"), std::string::npos);
}

// The fixed scenes on the demo's pictures: the logo, the call scene and the
// staff roll find every picture they load (a missing one is said on
// standard error).
TEST(Demo, TheFixedScenesFindTheirPictures) {
    DemoCopy demo;
    WriteFile(demo.Dir / "maincon.scs", ScriptText({"#logo", "#call 1", "#staffroll", "%", "#END"}));
    WriteFile(demo.Dir / "in.txt", "");
    const RunResult r = RunKador({"--headless", "--fast", "--input", demo.Dir / "in.txt", demo.Dir.Path()}, "", 240000);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("というファイルがありません。"), std::string::npos) << r.Err;
}

// A fresh save folder (--save-dir) has no gallery list yet: the game's own
// list starts it, so the pictures the story shows are marked there.
TEST(Demo, AFreshSaveFolderStartsFromTheGamesGalleryList) {
    DemoCopy demo;
    fs::copy_file(fs::path(SourceDir()) / "demo/prof.dat", demo.Dir / "prof.dat");
    TempDir saves;
    WriteFile(demo.Dir / "in.txt", kNewGame + Clicks(1));
    RunResult r = RunKador({"--headless", "--fast", "--input", demo.Dir / "in.txt", "--save-dir", saves.Path(),
                            demo.Dir.Path()},
                           "", 120000);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string list = ReadFile(saves / "prof.dat");
    ASSERT_EQ(list.rfind("4\n", 0), 0u) << list;
    // BG1, shown on the first page, is marked; the game folder's list is untouched.
    const std::size_t bg1 = list.find("BG1 ");
    ASSERT_NE(bg1, std::string::npos) << list;
    EXPECT_NE(list.substr(bg1, 6), "BG1 0\n") << list;
    EXPECT_EQ(ReadFile(demo.Dir / "prof.dat"), ReadFile(fs::path(SourceDir()) / "demo/prof.dat"));
}
