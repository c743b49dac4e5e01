// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-program reference frames: the real program, headless on the virtual
// clock, plays a small fixture game made here (pictures by kador-tool, the
// demo's glyph file rendered from IPAGothic, save slots and flag files built
// byte by byte) and grabs its window at fixed points of an input script.
// Everything it is given goes through the command line, the input script
// and the files of the game folder; what it shows comes back as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Encoding.h"
#include "tests/golden/Golden.h"
#include "tests/golden/Pictures.h"
#include "tests/support/SlotBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kScript = {
    // Three of the gallery's pictures are shown, so it offers them.
    "#graphic draw 0 \"p0.gsa\"",
    "#graphic draw 0 \"p2.gsa\"",
    "#graphic draw 0 \"p5.gsa\"",
    "#init",
    "#startmenu",
    "#graphic draw 4 \"night.gsa\"",
    "#graphic effect 0, 4, 3, 0",
    "#text frame on",
    "「月がきれいだね。」",
    "ミナは空を見上げて、そっと笑った。",
    "丘の上には、ふたりのほかに誰もいない。",
    "%",
    "#menu moon",
    "#item \"月を見る\"",
    "ふたりで月を見た。",
    "%",
    "#item \"家に帰る\"",
    "家に帰った。",
    "%",
    "#item \"もう少し話す\"",
    "夜が更けるまで話した。",
    "%",
    "#endmenu",
    "#END",
};
constexpr std::size_t kPageLine = 8;

using golden::Box;

std::vector<Box> LoadButtons() {
    std::vector<Box> b = {{70, 80, 150, 130}, {280, 80, 570, 130}};  // the page button, back
    for (int i = 0; i < 10; ++i)
        b.push_back({75 + 230 * (i / 5), 140 + 50 * (i % 5), 200 + 230 * (i / 5), 190 + 50 * (i % 5)});
    return b;
}

// The game, made once; each run plays a fresh copy of it.
const std::string& Master() {
    static TempDir dir;
    static const bool made = [] {
        const std::string d = dir.Path();
        std::vector<std::string> lines;
        for (const std::string& l : kScript) lines.push_back(Utf8ToSjis(l));
        WriteFile(dir / "story.scs", ScriptText(lines));
        // The scrambled form, as a game ships it.
        if (RunTool({"pack", "--form", "2", dir / "story.scs", dir / "maincon.scs"}).ExitCode != 0) return false;
        fs::remove(dir / "story.scs");
        fs::copy_file(fs::path(KADOR_DEMO_DIR) / "gothic2.dat", dir / "gothic2.dat");

        bool ok = golden::MakePicture(d, "night.gsa", golden::Draw(golden::Night));
        for (const char* name : {"p0.gsa", "p2.gsa", "p5.gsa"})
            ok = ok && golden::MakePicture(d, name, golden::Draw(golden::Day));
        const std::pair<std::vector<Box>, std::vector<const char*>> menus[] = {
            {{{200, 100, 450, 170}, {200, 170, 450, 240}, {200, 240, 450, 310}, {200, 310, 450, 380}},
             {"start01.sga", "start02.sga"}},
            {{{190, 110, 450, 200}, {180, 200, 460, 290}, {170, 290, 470, 380}}, {"gstart1.sga", "gstart2.sga"}},
            {{{200, 90, 450, 150},
              {200, 150, 450, 210},
              {200, 210, 450, 270},
              {200, 270, 450, 330},
              {170, 330, 480, 390}},
             {"omake01.sga", "omake02.sga"}},
            {{{150, 150, 500, 220}, {230, 270, 420, 340}}, {"cgmenu1.sga", "cgmenu2.sga"}},
            {{{80, 73, 147, 127}, {147, 73, 215, 127}, {230, 73, 430, 127}, {460, 73, 550, 127}},
             {"cgmode1.sga", "cgmode2.sga"}},
            {LoadButtons(), {"Load1.sga", "Load2.sga"}},
            {LoadButtons(), {"Load3.sga", "Load4.sga"}},
        };
        for (const auto& [buttons, names] : menus)
            ok = ok && golden::MakePicture(d, names[0], golden::MenuPicture(buttons, false)) &&
                 golden::MakePicture(d, names[1], golden::MenuPicture(buttons, true));
        ok = ok && golden::MakePicture(d, "sumb18.sga", golden::ThumbnailSheet()) &&
             golden::MakePicture(d, "gray.sga",
                                 golden::Draw([](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 128; }));
        for (const auto& e : fs::directory_iterator(d))
            if (e.path().extension() == ".png") fs::remove(e.path());

        // The gallery's list (its first set), three of its pictures in the seen list.
        std::string list;
        for (int i = 0; i < 129; ++i) list += "p" + std::to_string(i) + ".gsa\n";
        WriteFile(dir / "gallery1.txt", list);
        WriteFile(dir / "prof.dat", "3\nP0 0\nP2 0\nP5 0\n");
        // The game completed once: the extras are open.
        std::string flags;
        for (int i = 0; i < 25; ++i) AppendLE32(flags, i == 0 || i == 1 ? 1 : 0);
        WriteFile(dir / "usr0.dat", flags);
        // Slots 1, 3 and 7 in use.
        const std::pair<int, const char*> slots[] = {{1, "980203210509"}, {3, "991231235959"}, {7, "000101000000"}};
        for (const auto& [n, stamp] : slots) {
            SlotBytes slot;
            slot.Stamp = stamp;
            slot.Block.Resume = LineStart(lines, kPageLine);
            WriteFile(dir / ("KADOR" + std::to_string(n) + ".usr"), slot.Bytes());
        }
        return ok;
    }();
    EXPECT_TRUE(made) << "the fixture game could not be made";
    return dir.Path();
}

// Plays a fresh copy of the game with input and its last line "grab", and
// returns the grabbed window.
golden::Frame Play(std::vector<std::string> input) {
    TempDir game;
    fs::copy(Master(), game.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string shot = game / "frame.png";
    input.push_back("grab " + shot);
    WriteFile(game / "input.txt", ScriptText(input));
    const RunResult r = RunKador({"--headless", "--fast", "--input", game / "input.txt", game.Path()});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err.find("input line"), std::string::npos) << r.Err;
    return golden::ReadFrame(shot);
}

// Title menu: game start, then a new game.
const std::vector<std::string> kNewGame = {"click 300 130", "move 300 150", "click 300 150"};

}  // namespace

// The title menu with its second button (name entry) under the pointer, lit.
TEST(ProgramFrames, TitleMenu) { EXPECT_TRUE(golden::MatchesReference("title-menu", Play({"move 300 200"}))); }

// The first page typed whole, over the night picture, and the wait mark's
// first frame at the window's first tick. Without the tick the mark's cell
// holds the bare panel corner and nothing else differs: the window's timer
// runs on the virtual clock alone.
TEST(ProgramFrames, TypedPageWithItsWaitMark) {
    std::vector<std::string> input = kNewGame;
    input.push_back("wait 250");
    const golden::Frame marked = Play(input);
    EXPECT_TRUE(golden::MatchesReference("page-wait-mark", marked));

    const golden::Frame bare = Play(kNewGame);
    ASSERT_EQ(bare.Rgb.size(), marked.Rgb.size());
    int inCell = 0, outside = 0;
    for (std::size_t i = 0; i < bare.Rgb.size(); i += 3) {
        const int x = static_cast<int>(i / 3 % 640), y = static_cast<int>(i / 3 / 640);
        const bool differs = bare.Rgb[i] != marked.Rgb[i] || bare.Rgb[i + 1] != marked.Rgb[i + 1] ||
                             bare.Rgb[i + 2] != marked.Rgb[i + 2];
        (x >= 614 && x < 630 && y >= 448 && y < 464 ? inCell : outside) += differs;
    }
    EXPECT_GT(inCell, 0) << "the mark was drawn only with the tick";
    EXPECT_EQ(outside, 0);
}

// The choice menu after the page, its second item under the pointer.
TEST(ProgramFrames, ChoiceMenu) {
    std::vector<std::string> input = kNewGame;
    input.insert(input.end(), {"click", "move 100 408"});
    EXPECT_TRUE(golden::MatchesReference("choice-menu", Play(input)));
}

// The load screen from the title: slots 1, 3 and 7 with their dates, slot 1
// lit under the pointer.
TEST(ProgramFrames, LoadScreen) {
    EXPECT_TRUE(golden::MatchesReference(
        "load-screen", Play({"click 300 130", "move 300 240", "click 300 240", "move 100 165"})));
}

// The gallery's first page: the thumbnails of the three pictures seen, the
// grey placeholder for the others.
TEST(ProgramFrames, GalleryPage) {
    EXPECT_TRUE(golden::MatchesReference(
        "gallery-page", Play({"click 300 275", "move 300 120", "click 300 120", "move 300 185", "click 300 185",
                              "move 20 460"})));
}
