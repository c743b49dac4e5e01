// SPDX-License-Identifier: GPL-3.0-or-later
// What each command statement hands to the host: the operation, its
// arguments as the statement gives them, and the order of the calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/interp/InterpFixture.h"

using Handovers = InterpFixture;
using Calls = std::vector<std::string>;

namespace {

struct Case {
    std::vector<std::string> Lines;
    Calls Expected;
};

}  // namespace

TEST_F(Handovers, EachCommandCallsItsOperationWithTheStatementsArguments) {
    const Case cases[] = {
        // A picture into a page: loaded, then recorded as its base layer.
        {{"#graphic draw 4 \"bg.gsa\""}, {"LoadPage 4 bg.gsa", "SetPageLayer 4 0 [bg.gsa] 0 0"}},
        {{"#g draw 8 \"bg.gsa\""}, {}},
        // Script layer n is layer n + 1; "-" tokens negate; a name without
        // quotes loses its first character.
        {{"#graphic layer 4 2 \"over.gsa\" - 10 - 20"}, {"SetPageLayer 4 3 [over.gsa] -10 -20"}},
        {{"#graphic layer 4, 3, \"next.gsa\", 5, - 6"}, {"SetPageLayer 4 4 [next.gsa] 5 -6"}},
        {{"#graphic layer 4 0 bare.gsa 1 2"}, {"SetPageLayer 4 1 [are.gsa] 1 2"}},
        {{"#graphic layer 4 8 \"x.gsa\" 0 0", "#graphic layer 8 0 \"x.gsa\" 0 0"}, {}},
        {{"#graphic layer clear 6", "#graphic layer clear 9"}, {"SetPageLayer 6 -1 [] 0 0"}},
        {{"#graphic layer level 4 2 - 1", "#graphic layer level 4 3 128"},
         {"SetPageLayerOpacity 4 3 -1", "SetPageLayerOpacity 4 4 128"}},
        // Transitions by type; the arguments are expressions.
        {{"#int t", "#t = 2", "#graphic effect 0, 4, 0, t * 3", "#graphic effect 0, 4, 1, 2",
          "#graphic effect 0, 4, t, 0", "#graphic effect 0, 4, 3, t + 100", "#graphic effect 0, 4, 4, 6",
          "#graphic effect 0, 4, 5, 1", "#graphic effect 0, 9, 0, 1"},
         {"LineWipe 0 4 6", "PatternDissolve 0 4 2", "ColourFade 0 4 0", "CrossFade 0 4 102", "MaskWipe 0 4 6",
          "StoreEffectOperands 0 4 1"}},
        {{"#graphic cls 2 16711680", "#cls"}, {"ClearPage 2 ff0000", "ClearPage 3 000000"}},
        {{"#graphic copy 5 4", "#graphic copy 5 8"}, {"CopyPage 5 4"}},
        {{"#int w", "#w = 50", "#graphic copy2 0, 100, 0, 4, 10, 20, w, w * 2"},
         {"CopyBlock 0 100 0 4 10 20 50 100"}},
        {{"#graphic page 6, 2, 1, 10, 20, 30"}, {"SetPageView 6 2 1 10 20 30"}},
        // Scroll: the axis word, a signed step and an area only with all four numbers.
        {{"#graphic scroll 0 4 slide - 3", "#graphic scroll 0 4 TILT 2 7",
          "#graphic scroll 0 4 tilt 2 10 20 300 400", "#graphic scroll 0 4 sideways 4"},
         {"ScrollPicture 0 4 1 -3 -1 -1 -1 -1", "ScrollPicture 0 4 0 2 -1 -1 -1 -1",
          "ScrollPicture 0 4 0 2 10 20 300 400", "ScrollPicture 0 4 0 4 -1 -1 -1 -1"}},
        // Captions: x in 8-pixel columns, or centred on half-width cells.
        {{"#graphic print 0 50 3 \"AB\"", "#graphic printc 0 100 \"abcdefghij\""},
         {"TypeCaption 0 24 50 AB", "TypeCaption 0 280 100 abcdefghij"}},
        // Music, sound effects by number, scenes.
        {{"#music load \"m01\"", "#music on", "#music off 3"},
         {"MusicCommand 0 [m01] 0", "MusicCommand 1 [] 0", "MusicCommand 2 [] 3"}},
        {{"#music effect 2", "#music effect 12"}, {"SoundCommand 0 [Car.wav]", "SoundCommand 1 []"}},
        {{"#call 3", "#logo", "#staffroll"}, {"PlayCallScene 3", "ShowLogo", "PlayStaffRoll"}},
        {{"#text wait 2", "#t lwait 3", "#text frame on", "#text frame off"},
         {"SetCharDelay 36", "SetEffectPause 54", "SetTextMode 1", "SetTextMode 0"}},
    };
    for (const Case& c : cases) {
        NewScenario();
        ASSERT_TRUE(Load(c.Lines));
        Run();
        EXPECT_EQ(Host.Calls, c.Expected) << c.Lines.back();
    }
}

TEST_F(Handovers, AClearOfAPageMarksTheScreenReadyOnlyAfterIt) {
    ASSERT_TRUE(Load({"#graphic draw 0 \"bg.gsa\"", "#graphic cls 0 0"}));
    EXPECT_EQ(S->ScreenReady, 0);
    Run();
    EXPECT_EQ(S->ScreenReady, 1);
}

TEST_F(Handovers, QuotedNamesAreCutToTheirFieldOnACharacterBoundary) {
    // A music name holds 15 bytes: seven two-byte characters, not a lead
    // byte without its trail.
    std::string name;
    for (int i = 0; i < 10; ++i) name += "\x82\xa0";
    ASSERT_TRUE(Load({"#music load \"" + name + "\""}));
    Run();
    EXPECT_EQ(Host.Calls, Calls{"MusicCommand 0 [" + name.substr(0, 14) + "] 0"});
}

TEST_F(Handovers, AUserWaitOffersTheMenuAndSlotsOnlyWhileItLasts) {
    // In skip mode the page end does not wait: nothing is offered.
    Host.Skip = 1;
    ASSERT_TRUE(Load({"#cls", "\x82\xa0", "%"}));
    Run();
    EXPECT_EQ(Host.CallsOf("ShowText"), Calls{"ShowText \x82\xa0"});
    EXPECT_EQ(Host.CallsOf("PreparePageWait"), Calls{"PreparePageWait 0"});
    EXPECT_TRUE(Host.CallsOf("EnableSaveLoad").empty());
    EXPECT_TRUE(Host.CallsOf("DoPopup").empty());
    EXPECT_EQ(Host.Reader.WaitMode, Wait::PageEnd);
}

TEST_F(Handovers, APickTakesThePickedItemsBranchAndIsCounted) {
    // The first display is answered with item 1; its branch ends at the next
    // item line, which shows the menu again, and then item 2 is picked.
    int shown = 0;
    Host.OnShowChoices = [this, &shown](const ChoiceList&) { Host.Reader.ChosenItem = ++shown; };
    ASSERT_TRUE(Load({
        "#init",
        "#menu ask",
        "#item \"yes\"",
        "#h1 = 1",
        "#item \"no\"",
        "#h2 = 1",
        "#endmenu",
    }));
    Run();
    EXPECT_EQ(Host.CallsOf("ShowChoices"), Calls({"ShowChoices 1 2", "ShowChoices 1 2"}));
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(S->CurrentMenuIndex, 0);
    EXPECT_EQ(S->Menus[0].PickCount[1], 1);
    EXPECT_EQ(S->Menus[0].PickCount[2], 1);
    EXPECT_EQ(S->Menus[0].SecondPickCount[2], 1);
    EXPECT_EQ(S->Menus[0].LastPicked, 2);
    EXPECT_TRUE(Host.CallsOf("EnableSaveLoad").empty()) << "an answered choice does not wait";
}

// The choice rules: which items are shown, an automatic item taken without
// a display, the cancel item, and what each pick counts.
TEST_F(Handovers, TheChoiceRulesDecideWhatIsShownAndWhatIsCounted) {
    struct Case {
        std::vector<std::string> Items;  // the menu's item lines
        std::int32_t Answer;             // what the reader picks, if asked
        Calls Expected;                  // BeginChoices and ShowChoices
        int Picked;                      // LastPicked
        int Counted;                     // the item whose PickCount is 1 (0: none)
    };
    const Case cases[] = {
        // A false condition hides its item; a true one shows it.
        {{"#itemif f = 1 \"a\"", "#item \"b\"", "#itemif f = 0 \"c\""}, 3,
         {"BeginChoices 0 0", "ShowChoices 2 3"}, 3, 3},
        // An automatic item whose condition holds is taken at once.
        {{"#item \"a\"", "#item \"b\"", "#itemif f = 0"}, 1, {"BeginChoices 0 0"}, 3, 3},
        // One whose condition does not hold is never shown.
        {{"#itemif f = 1", "#item \"b\""}, 2, {"BeginChoices 0 0", "ShowChoices 2"}, 2, 2},
        // The cancel item: offered, and its pick counts nothing.
        {{"#item 0", "#break menu", "#item \"a\"", "#item \"b\""}, 0, {"BeginChoices 1 1", "ShowChoices 1 2"}, 0, 0},
    };
    for (const Case& c : cases) {
        NewScenario();
        Host.OnShowChoices = [this, &c](const ChoiceList&) { Host.Reader.ChosenItem = c.Answer; };
        std::vector<std::string> lines = {"#init", "#int f", "#menu ask"};
        lines.insert(lines.end(), c.Items.begin(), c.Items.end());
        lines.push_back("#endmenu");
        ASSERT_TRUE(Load(lines));
        Run();
        Calls shown = Host.CallsOf("BeginChoices");
        for (const std::string& call : Host.CallsOf("ShowChoices")) shown.push_back(call);
        EXPECT_EQ(shown, c.Expected) << c.Items[0];
        const ChoiceMenu& m = S->Menus[0];
        EXPECT_EQ(m.LastPicked, c.Picked) << c.Items[0];
        for (int d = 0; d <= ChoiceMenu::kItemCount; ++d)
            EXPECT_EQ(m.PickCount[d], d == c.Counted && d > 0 ? 1 : 0) << c.Items[0] << " item " << d;
    }
}

TEST_F(Handovers, InitReadsTheFlagsFileIntoTheHostsSettings) {
    // usr0.dat: clearinit 1, cleargame 0, speed test 345 ms, music source 7
    // (not one of 0..2: none), window state 3 (not used), fast text 1.
    std::string bytes(100, '\0');
    auto put = [&](int i, std::int32_t v) {
        for (int b = 0; b < 4; ++b) bytes[static_cast<std::size_t>(4 * i + b)] = static_cast<char>((v >> (8 * b)) & 0xFF);
    };
    put(0, 1);
    put(2, 345);
    put(3, 7);
    put(4, 3);
    put(5, 1);
    put(6 + 1, 1);  // clearend2
    testsupport::WriteFile(Dir / "usr0.dat", bytes);
    ASSERT_TRUE(Load({"#init"}));
    Run();
    EXPECT_EQ(Host.Calls, Calls({"SetSpeedTestTime 345", "ApplyStoredMusicSource 2", "ApplyWindowState 0",
                                 "SetTextSpeed 1"}))
        << "clearinit is set: no speed test";
    EXPECT_EQ(Var("clearend2"), 1);
    EXPECT_EQ(S->FlagCache[kClearEnd1 + 1], 1);

    // A first run: no file, the speed test once.
    std::remove((Dir / "usr0.dat").c_str());
    NewScenario();
    ASSERT_TRUE(Load({"#init"}));
    Run();
    EXPECT_EQ(Host.Calls, Calls{"SpeedTest"});
    EXPECT_EQ(Var("clearinit"), 1);
}

TEST_F(Handovers, StartMenuGoesWhereTheTitleMenuChose) {
    const std::vector<std::string> lines = {
        "#init", "#startmenu", "#h1 = 1", "#goto end", "#:STAFFROOM", "#h2 = 1", "#goto end",
        "#:SCENES", "#h3 = 1", "#:end",
    };
    struct Choice {
        int TitleChoice;
        const char* Flag;
    };
    for (const Choice c : {Choice{1, "h2"}, Choice{2, "h3"}, Choice{0, "h1"}}) {
        NewScenario();
        Host.OnTitleMenu = [c] { return c.TitleChoice; };
        S->EndArgument = 4;
        ASSERT_TRUE(Load(lines));
        Run();
        EXPECT_EQ(Var(c.Flag), 1) << c.TitleChoice;
        EXPECT_EQ(Host.CallsOf("ShowTitleMenu"), Calls{"ShowTitleMenu 4"});
        EXPECT_EQ(S->EndArgument, 0);
    }
}
