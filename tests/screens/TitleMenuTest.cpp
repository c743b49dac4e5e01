// SPDX-License-Identifier: GPL-3.0-or-later
// The title menu with the real program: a fixture game whose script opens
// it, menu pictures whose plain and lit versions differ, and scripted
// pointer input. Screenshots show what is lit; the statement trace and the
// save slots show where the menu led.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screen/ScreenFixture.h"
#include "tests/support/SlotBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

const std::string kA = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう": the new game's page
const std::string kS = "\x82\xb3\x82\xb5\x82\xb7";  // "さしす": STAFFROOM
const std::string kC = "\x82\xa9\x82\xab\x82\xad";  // "かきく": SCENES

constexpr std::uint32_t kPlain = 0x202020, kLit = 0xE0E0E0;
constexpr std::uint32_t kThumb = 0x00C000, kGrey = 0x808080, kSeen = 0xC00000;

const std::vector<std::string> kScript = {
    "#graphic draw 0 \"seen.gsa\"",  // 0: shown once, so the gallery offers it
    "#init",                      // 1
    "#startmenu",                 // 2
    "#text frame on",             // 3
    kA,                           // 4
    "%",                          // 5
    "#END",                       // 6
    "#:STAFFROOM",                // 7
    kS,                           // 8
    "%",                          // 9
    "#END",                       // 10
    "#:SCENES",                   // 11
    kC,                           // 12
    "%",                          // 13
    "#END",                       // 14
};
// The lines that show where the title menu led.
constexpr std::size_t kNewGameLine = 4, kStaffRoomLabel = 7, kStaffRoomLine = 8, kScenesLabel = 11, kScenesLine = 12;

std::int32_t LineStart(std::size_t k) { return testsupport::LineStart(kScript, k); }

struct TitleGame : Screenshot {
    TempDir Dir;
    RunResult Result;
    std::string Trace;

    TitleGame() {
        WriteFile(Dir / "maincon.scs", ScriptText(kScript));
        const std::string plain = screentest::Bmp24(640, 480, [](int, int) { return kPlain; });
        const std::string lit = screentest::Bmp24(640, 480, [](int, int) { return kLit; });
        for (const char* name : {"start01", "gstart1", "omake01", "cgmenu1", "Load1", "Load3", "name1"})
            WriteFile(Dir / ("Graphics/" + std::string(name) + ".sga"), plain);
        for (const char* name : {"start02", "gstart2", "omake02", "cgmenu2", "Load2", "Load4", "name2"})
            WriteFile(Dir / ("Graphics/" + std::string(name) + ".sga"), lit);
        // The gallery: its screen, a thumbnail sheet whose first thumbnail is
        // green, the grey placeholder, and two listed pictures of which the
        // script shows the first.
        WriteFile(Dir / "Graphics/cgmode1.sga", plain);
        WriteFile(Dir / "Graphics/cgmode2.sga", lit);
        WriteFile(Dir / "Graphics/sumb18.sga", screentest::Bmp24(640, 1020, [](int x, int y) {
                      return x < 80 && y < 60 ? kThumb : 0x0000C0u;
                  }));
        WriteFile(Dir / "Graphics/gray.sga", screentest::Bmp24(640, 480, [](int, int) { return kGrey; }));
        WriteFile(Dir / "Graphics/seen.gsa", screentest::Bmp24(640, 480, [](int, int) { return kSeen; }));
        WriteFile(Dir / "prof.dat", "2\nSEEN 0\nOTHER 0\n");
        std::string list = "seen.gsa\nother.gsa\n";
        for (int i = 2; i < 129; ++i) list += "x" + std::to_string(i) + ".gsa\n";
        WriteFile(Dir / "gallery1.txt", list);
    }

    // The game completed: the title's extras button opens.
    void Cleared() {
        std::string flags;
        for (int i = 0; i < 25; ++i) AppendLE32(flags, i == 0 || i == 1 ? 1 : 0);
        WriteFile(Dir / "usr0.dat", flags);
    }

    void Play(const std::vector<std::string>& input) {
        WriteFile(Dir / "in.txt", ScriptText(input));
        std::remove((Dir / "shot.png").c_str());
        Result = RunKador({"--headless", "--fast", "--input", Dir / "in.txt", "--trace", Dir / "trace.txt",
                           "--screenshot", Dir / "shot.png", Dir.Path()});
        Trace = ReadFile(Dir / "trace.txt");
        Load(Dir / "shot.png");
    }
    bool Ran(std::size_t line) const {
        return Trace.find(std::to_string(LineStart(line)) + ": " + kScript[line]) != std::string::npos;
    }
};

}  // namespace

TEST(TitleMenu, GameStartThenNewGameGoesOnWithTheScript) {
    TitleGame g;
    g.Play({"click 300 130", "move 300 150", "click 300 150"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_TRUE(g.Ran(kNewGameLine)) << g.Trace;
    EXPECT_FALSE(g.Ran(kStaffRoomLine));
    EXPECT_FALSE(g.Ran(kScenesLine));
}

// A quick tap, whose press and release arrive together, is a click on the
// system screens as it is in the story: on the title, the game start and the
// name entry.
TEST(TitleMenu, AQuickTapIsAClickOnTheSystemScreens) {
    struct Case {
        std::vector<std::string> Input;
        std::size_t Line;  // the story line it leads to
    };
    const Case cases[] = {
        {{"tap 300 130", "tap 300 150"}, kNewGameLine},
        // The name entry, its confirm, then a new game.
        {{"tap 300 200", "tap 300 360", "tap 300 130", "tap 300 150"}, kNewGameLine},
    };
    for (const Case& c : cases) {
        TitleGame g;
        g.Play(c.Input);
        ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
        EXPECT_TRUE(g.Ran(c.Line)) << c.Input.size() << " taps: " << g.Trace;
    }
}

// The button under the pointer is lit with its own rectangle of the lit
// picture; leaving it puts back exactly that rectangle.
TEST(TitleMenu, OnlyTheButtonUnderThePointerIsLit) {
    TitleGame g;
    g.Play({"move 300 130"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_EQ(g.Differ(200, 100, 450, 170, kLit), 0);
    EXPECT_EQ(g.Differ(0, 0, 640, 100, kPlain), 0);
    EXPECT_EQ(g.Differ(0, 170, 640, 480, kPlain), 0);
    EXPECT_EQ(g.Differ(0, 100, 200, 170, kPlain), 0);
    EXPECT_EQ(g.Differ(450, 100, 640, 170, kPlain), 0);

    // Straight from one button to the next, then off every button.
    g.Play({"move 300 130", "move 300 200"});
    EXPECT_EQ(g.Differ(200, 100, 450, 170, kPlain), 0);
    EXPECT_EQ(g.Differ(200, 170, 450, 240, kLit), 0);
    g.Play({"move 300 130", "move 300 200", "move 10 10"});
    EXPECT_EQ(g.Differ(0, 0, 640, 480, kPlain), 0);
}

// The game-start menu comes up under a pointer that rests on its first
// button: nothing is lit until the pointer moves, and a click there is
// taken at once.
TEST(TitleMenu, APointerRestingOnAButtonLightsItOnlyOnceItMoves) {
    TitleGame g;
    g.Play({"click 300 130"});
    EXPECT_EQ(g.Differ(0, 0, 640, 480, kPlain), 0);
    g.Play({"click 300 130", "move 301 131"});
    EXPECT_EQ(g.Differ(190, 110, 450, 200, kLit), 0);
    g.Play({"click 300 130", "click 300 130"});
    EXPECT_TRUE(g.Ran(kNewGameLine));
}

// The keyboard: the arrows light the nearest button that way that a click
// could press (the closed extras are passed over), Enter presses the lit one
// and does nothing while none is lit.
TEST(TitleMenu, TheArrowsLightTheButtonsAndEnterPressesTheLitOne) {
    TitleGame g;
    struct Case {
        std::vector<std::string> Input;
        int Top, Bottom;  // the lit button's rows
    } cases[] = {
        {{"key down"}, 100, 170},
        {{"key down", "key down"}, 170, 240},
        {{"key down", "key down", "key down"}, 310, 380},
        {{"key down", "key down", "key down", "key down"}, 310, 380},
        {{"key down", "key down", "key down", "key up"}, 170, 240},
        {{"key down", "key left"}, 100, 170},
    };
    for (const Case& c : cases) {
        g.Play(c.Input);
        ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
        EXPECT_EQ(g.Differ(200, c.Top, 450, c.Bottom, kLit), 0) << c.Input.size() << " " << c.Input.back();
        EXPECT_EQ(g.Differ(0, 0, 640, c.Top, kPlain), 0) << c.Input.size() << " " << c.Input.back();
        EXPECT_EQ(g.Differ(0, c.Bottom, 640, 480, kPlain), 0) << c.Input.size() << " " << c.Input.back();
    }
    g.Play({"key down", "key enter", "key down", "key enter"});
    EXPECT_TRUE(g.Ran(kNewGameLine)) << g.Trace;
    g.Play({"key enter", "key enter"});
    EXPECT_FALSE(g.Ran(kNewGameLine));
    EXPECT_EQ(g.Differ(0, 0, 640, 480, kPlain), 0);
}

TEST(TitleMenu, TheExtrasOpenOnlyOnceTheGameWasCompleted) {
    TitleGame g;
    g.Play({"move 300 275", "click 300 275"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_EQ(g.Differ(0, 0, 640, 480, kPlain), 0) << "the extras button is not lit";
    EXPECT_FALSE(g.Ran(kNewGameLine));

    g.Cleared();
    // Extras, then its fourth button: the staff room; its third: the scenes.
    g.Play({"click 300 275", "move 300 290", "click 300 300"});
    EXPECT_TRUE(g.Ran(kStaffRoomLine)) << g.Result.Err;
    EXPECT_FALSE(g.Ran(kNewGameLine));
    g.Play({"click 300 275", "move 300 250", "click 300 240"});
    EXPECT_TRUE(g.Ran(kScenesLine));
    // Its last button leads back to the title.
    g.Play({"click 300 275", "move 300 360", "click 300 360", "move 300 140", "click 300 140", "move 300 150",
            "click 300 150"});
    EXPECT_TRUE(g.Ran(kNewGameLine));
}

// Quitting from the title writes the flags file and ends the program.
TEST(TitleMenu, TheQuitButtonEndsTheProgramWithTheFlagsWritten) {
    TitleGame g;
    g.Play({"move 300 350", "click 300 350", "click 300 130"});
    EXPECT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_FALSE(g.Ran(kNewGameLine));
    EXPECT_EQ(ReadFile(g.Dir / "usr0.dat").size(), 100u);
    EXPECT_EQ(g.Result.Err.find("input line 3"), std::string::npos) << "the program had ended";
}

// The load screen: a slot in use shows its time stamp and loads; a missing
// slot does nothing; the page button turns to slots 11 to 20.
TEST(LoadScreen, ASlotInUseShowsWhenItWasSavedAndLoads) {
    TitleGame g;
    SlotBytes slot;
    slot.Stamp = "980203210509";
    slot.Block.Resume = LineStart(kScenesLabel);  // the scenes' label: a page of its own
    slot.Block.Variables = {{"score", 1}};
    WriteFile(g.Dir / "KADOR1.usr", slot.Bytes());
    slot.Block.Resume = LineStart(kStaffRoomLabel);
    WriteFile(g.Dir / "KADOR11.usr", slot.Bytes());
    const std::vector<std::string> toLoad = {"click 300 130", "move 300 240", "click 300 240"};

    std::vector<std::string> input = toLoad;
    g.Play(input);
    // Slot 1's box (200..270, 140..190) holds white text; slot 2's is plain.
    int white = 0;
    for (int y = 140; y < 190; ++y)
        for (int x = 200; x < 270; ++x) white += g.At(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 40);
    EXPECT_EQ(g.Differ(200, 190, 270, 240, kPlain), 0);

    input = toLoad;
    input.insert(input.end(), {"move 100 215", "click 100 215", "move 100 165", "click 100 165"});
    g.Play(input);
    EXPECT_TRUE(g.Ran(kScenesLine)) << g.Result.Err;  // slot 1; slot 2 took no click
    EXPECT_FALSE(g.Ran(kNewGameLine));

    input = toLoad;
    input.insert(input.end(), {"move 100 100", "click 100 100", "move 100 165", "click 100 165"});
    g.Play(input);
    EXPECT_TRUE(g.Ran(kStaffRoomLine));  // slot 11
    EXPECT_FALSE(g.Ran(kScenesLine));
}

// Names typed into the boxes reach the game: a slot saved afterwards holds
// them and the two names made from the given name.
TEST(NameEntry, TypedNamesAreKeptWithTheirMadeForms) {
    TitleGame g;
    const std::string bs = "key backspace";
    g.Play({"move 300 200", "click 300 200",
            bs, bs, bs, bs, "type やまだ",
            // Katakana goes once the pointer moves; then the box takes the kana.
            "key tab", bs, bs, bs, "type キョ", "move 301 201", "type きょうこ",
            "key tab", bs, bs, "type 山田",
            "key tab", bs, bs, "type 京子",
            "move 300 360", "click 300 360",
            "move 300 130", "click 300 130", "move 300 150", "click 300 150", "menu Save1"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    const std::string slot = ReadFile(g.Dir / "KADOR1.usr");
    ASSERT_GT(slot.size(), 108u) << g.Result.Err;
    const auto field = [&](int i) { return std::string(slot.c_str() + 12 + 16 * i); };
    EXPECT_EQ(field(0), "\x82\xe2\x82\xdc\x82\xbe");                  // やまだ
    EXPECT_EQ(field(1), "\x82\xab\x82\xe5\x82\xa4\x82\xb1");          // きょうこ
    EXPECT_EQ(field(2), "\x8e\x52\x93\x63");                          // 山田
    EXPECT_EQ(field(3), "\x8b\x9e\x8e\x71");                          // 京子
    EXPECT_EQ(field(4), "\x82\xab\x82\xe5\x81\x41\x82\xa4\x81\x41\x82\xb1");  // きょ、う、こ
    EXPECT_EQ(field(5), "\x82\xab\x81\x41\x8b\x9e\x8e\x71");          // き、京子
}

// The first box opens with its name selected, so typing replaces it; of
// a name too long for its eight bytes the characters that fit are kept.
TEST(NameEntry, TypingReplacesTheFirstNameAndKeepsWhatFits) {
    TitleGame g;
    g.Play({"move 300 200", "click 300 200", "type やまだたろう", "move 300 360", "click 300 360",
            "move 300 130", "click 300 130", "move 300 150", "click 300 150", "menu Save1"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    const std::string slot = ReadFile(g.Dir / "KADOR1.usr");
    ASSERT_GT(slot.size(), 108u) << g.Result.Err;
    EXPECT_EQ(std::string(slot.c_str() + 12), "\x82\xe2\x82\xdc\x82\xbe\x82\xbd");  // やまだた
}

// Confirming with a box emptied puts its default back and waits for a
// second confirmation; the defaults make た、ろ、う and た、太郎.
TEST(NameEntry, AnEmptyBoxGetsItsDefaultAndMustBeConfirmedAgain) {
    TitleGame g;
    const std::string bs = "key backspace";
    g.Play({"move 300 200", "click 300 200", bs, bs, bs, bs, "type タナカ", "move 300 360", "click 300 360",
            "move 300 361", "click 300 361", "move 300 130", "click 300 130", "move 300 150", "click 300 150",
            "menu Save1"});
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    const std::string slot = ReadFile(g.Dir / "KADOR1.usr");
    ASSERT_GT(slot.size(), 108u) << g.Result.Err;
    EXPECT_EQ(std::string(slot.c_str() + 12), "\x82\xbd\x82\xa9\x82\xcd\x82\xb5");  // たかはし again
    EXPECT_EQ(std::string(slot.c_str() + 12 + 64), "\x82\xbd\x81\x41\x82\xeb\x81\x41\x82\xa4");
    EXPECT_EQ(std::string(slot.c_str() + 12 + 80), "\x82\xbd\x81\x41\x91\xbe\x98\x59");
}

// The gallery shows the thumbnails of pictures seen and placeholders for
// the others; a seen one opens at full size, and any click goes back.
TEST(Gallery, SeenPicturesShowTheirThumbnailsAndOpen) {
    TitleGame g;
    g.Cleared();
    // Extras, the gallery menu, set 0.
    const std::vector<std::string> toGallery = {"click 300 275", "move 300 120", "click 300 120", "move 300 185",
                                                "click 300 185"};
    std::vector<std::string> input = toGallery;
    g.Play(input);
    ASSERT_EQ(g.Result.ExitCode, 0) << g.Result.Err;
    EXPECT_EQ(g.Differ(100, 133, 180, 193, kThumb), 0) << "cell 0: seen";
    EXPECT_EQ(g.Differ(190, 133, 270, 193, kGrey), 0) << "cell 1: not seen";
    EXPECT_EQ(g.Differ(460, 328, 540, 388, kGrey), 0) << "cell 19";
    EXPECT_EQ(g.At(95, 150), kPlain);

    // The seen cell opens its picture; a click on an unseen one does nothing.
    input = toGallery;
    input.insert(input.end(), {"move 230 160", "click 230 160", "move 140 160", "click 140 160"});
    g.Play(input);
    EXPECT_EQ(g.Differ(0, 0, 640, 480, kSeen), 0);
    // Any click goes back to the same page.
    std::vector<std::string> closed = input;
    closed.insert(closed.end(), {"click 600 20"});
    g.Play(closed);
    EXPECT_EQ(g.Differ(100, 133, 180, 193, kThumb), 0);
    EXPECT_EQ(g.Differ(190, 133, 270, 193, kGrey), 0);
    // The pointer moved onto a button over the full picture: the button was
    // followed there, so it is not lit when the page comes back.
    closed = input;
    closed.insert(closed.end(), {"move 180 100", "click 180 100"});
    g.Play(closed);
    EXPECT_EQ(g.Differ(100, 133, 180, 193, kThumb), 0);
    EXPECT_EQ(g.At(180, 100), kPlain);

    // The next page: cells 20 on, none seen; the last page (offset 120)
    // has 9 cells, the rest of the screen stays plain.
    input = toGallery;
    for (int i = 0; i < 7; ++i) input.insert(input.end(), {"move 180 100", "click 180 100", "move 181 101"});
    g.Play(input);
    EXPECT_EQ(g.Differ(100, 133, 180, 193, kGrey), 0);
    EXPECT_EQ(g.Differ(100 + 90 * 3, 133 + 65, 180 + 90 * 3, 193 + 65, kGrey), 0) << "cell 8: entry 128";
    EXPECT_EQ(g.Differ(100 + 90 * 4, 133 + 65, 180 + 90 * 4, 193 + 65, kPlain), 0) << "cell 9: no entry";

    // Back to the extras menu, then to the title, then a new game.
    input = toGallery;
    input.insert(input.end(), {"move 500 100", "click 500 100", "move 300 360", "click 300 360", "move 300 131",
                               "click 300 131", "move 300 150", "click 300 150"});
    g.Play(input);
    EXPECT_TRUE(g.Ran(kNewGameLine)) << g.Result.Err;
}
