// SPDX-License-Identifier: GPL-3.0-or-later
// The pre-scan, the statement loop and control flow, run in-process on
// small scripts; the statement trace shows which statements ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interp/ScriptForms.h"
#include "tests/interp/InterpFixture.h"

using namespace testsupport;
using Script = InterpFixture;
using Lines = std::vector<std::string>;

namespace {

bool Ran(const std::vector<std::string>& executed, const std::string& statement) {
    for (const std::string& s : executed)
        if (s == statement) return true;
    return false;
}

}  // namespace

TEST_F(Script, PreScanRegistersLabelsDeclarationsAndMenusEverywhere) {
    S->FlagCache[kH1 + 2] = 3;  // h3 in the cache
    const Lines lines = {
        "#mode on",
        "#:hidden",
        "#int inblock",
        "#mode off",
        "#if 0",
        "#  :false_branch",
        "#int inif",
        "#endif",
        "  #   int spaced",
        "#INT notseen",      // the pre-scan compares "i" exactly
        "#int dup",
        "#int dup",
        "#menu talk",
        "#item 0",
        "#item \"first item\"",
        "#itemif x > 1 \"second\"",
        "#itemif cgall",
        "#endmenu",
        "#init",
    };
    ASSERT_TRUE(Load(lines));
    ASSERT_EQ(S->LabelCount, 2);
    EXPECT_STREQ(S->Labels[0].Name, "hidden");
    EXPECT_EQ(S->Labels[0].Position, LineStart(lines, 2));
    EXPECT_STREQ(S->Labels[1].Name, "false_branch");
    EXPECT_EQ(S->Labels[1].Position, LineStart(lines, 6));
    for (const char* name : {"inblock", "inif", "spaced", "dup"}) EXPECT_EQ(S->GetVariable(name), 0) << name;
    EXPECT_EQ(S->GetVariable("notseen"), -99999);
    EXPECT_EQ(S->GetVariable("h3"), 3);
    EXPECT_EQ(S->GetVariable("systemmode"), 0);
    EXPECT_EQ(S->VariableCount, 5 + 22);

    ASSERT_EQ(S->MenuCount, 1);
    const ChoiceMenu& m = S->Menus[0];
    EXPECT_STREQ(m.MenuName, "talk");
    EXPECT_EQ(m.MenuPosition, LineStart(lines, 13));
    EXPECT_STREQ(m.ItemText[0], "0");
    EXPECT_EQ(m.ItemPosition[0], LineStart(lines, 14));
    EXPECT_STREQ(m.ItemText[1], "first item");
    EXPECT_EQ(m.ItemPosition[1], LineStart(lines, 15));
    EXPECT_STREQ(m.ItemText[2], "second");
    EXPECT_EQ(m.CondFirst[2], 0);
    EXPECT_EQ(m.CondCount[2], 3);
    EXPECT_STREQ(m.CondTokens[0], "x");
    EXPECT_STREQ(m.CondTokens[1], ">");
    EXPECT_STREQ(m.CondTokens[2], "1");
    EXPECT_STREQ(m.ItemText[3], "");  // an automatic item
    EXPECT_EQ(m.CondFirst[3], 3);
    EXPECT_EQ(m.CondCount[3], 1);
    EXPECT_STREQ(m.CondTokens[3], "cgall");
    EXPECT_EQ(m.CondTokenCount, 4);
    EXPECT_EQ(m.EndMenuPosition, LineStart(lines, 18));
}

TEST_F(Script, PreScanKeepsToTheTables) {
    Lines lines;
    for (int i = 0; i < 520; ++i) lines.push_back("#:l" + std::to_string(i));
    lines.push_back("#:" + std::string(40, 'n'));
    lines.push_back("#menu m");
    for (char c = 'a'; c < 'a' + 12; ++c) lines.push_back("#item \"" + std::string(60, c) + "\"");
    lines.push_back("#endmenu");
    lines.push_back("#menu c");
    for (int i = 0; i < 7; ++i) lines.push_back("#itemif a + b + c + d + e + f + g + h + i \"x\"");
    lines.push_back("#itemif " + std::string(20, 'v') + " \"long token\"");
    lines.push_back("#endmenu");
    for (int i = 0; i < 101; ++i) {
        lines.push_back("#menu " + std::string(50, 'z'));
        lines.push_back("#endmenu");
    }
    ASSERT_TRUE(Load(lines));
    EXPECT_EQ(S->LabelCount, 500);
    EXPECT_STREQ(S->Labels[499].Name, "l499");
    const ChoiceMenu& m = S->Menus[0];
    EXPECT_STREQ(m.ItemText[10], (std::string(39, 'a' + 9)).c_str());  // cut to 39
    EXPECT_EQ(m.ItemPosition[10], LineStart(lines, 521 + 11));
    // 7 conditions of 17 tokens do not fit 60 tokens: the fourth on are never offered.
    const ChoiceMenu& c = S->Menus[1];
    EXPECT_EQ(c.CondTokenCount, 51);
    EXPECT_EQ(c.CondCount[3], 17);
    for (int d = 4; d <= 8; ++d) {
        EXPECT_EQ(c.CondCount[d], 0) << d;
        EXPECT_STREQ(c.ItemText[d], "") << d;
    }
    EXPECT_EQ(S->MenuCount, 100);
    EXPECT_EQ(std::string(S->Menus[99].MenuName), std::string(39, 'z'));
}

TEST_F(Script, StatementsOfMoreThanFortyTokensOrLongTokensAreCut) {
    std::string line = "#x =";
    for (int i = 0; i < 50; ++i) line += " 1 +";
    std::snprintf(S->LineBuffer, sizeof S->LineBuffer, "%s", line.c_str());
    S->SplitStatement();
    EXPECT_EQ(S->TokenCount, 40);
    EXPECT_STREQ(S->Tokens[39], "+");
    const std::string token(300, 'q');
    std::snprintf(S->LineBuffer, sizeof S->LineBuffer, "#goto %s", token.c_str());
    S->SplitStatement();
    EXPECT_EQ(S->TokenCount, 2);
    EXPECT_EQ(std::string(S->Tokens[1]), std::string(127, 'q'));
    EXPECT_EQ(S->Tokens[2][0], 0);
}

TEST_F(Script, IfElseifElseKeepOneValuePerLevel) {
    const Lines lines = {
        "#init",        "#int x",       "#x = 2",
        "#if x = 1",    "#h1 = 1",
        "#elseif x = 2", "#h2 = 1",
        "#elseif x = 2", "#h3 = 1",  // the level was true: now false
        "#else",        "#h4 = 1",   // and true again
        "#endif",
        "#if 0",        "#if nothere", "#h5 = 1", "#else", "#h6 = 1", "#endif",
        "#elseif nothere2", "#h7 = 1",
        "#endif",
        // A one-line if inside a false level opens no level of its own.
        "#if 0", "#if 1 goto nowhere", "#endif", "#h8 = 1",
    };
    ASSERT_TRUE(Load(lines));
    Run();
    std::string err;
    for (const std::string& call : Host.CallsOf("ShowErrorBox")) err += call + "\n";
    EXPECT_EQ(Var("h1"), 0);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(Var("h3"), 0);
    EXPECT_EQ(Var("h4"), 1);
    EXPECT_EQ(Var("h5"), 0);
    EXPECT_EQ(Var("h6"), 0);  // inside a false level
    EXPECT_EQ(Var("h7"), 0);
    EXPECT_EQ(Var("h8"), 1);
    // An "if" inside a false level is not evaluated; an "elseif" always is.
    EXPECT_EQ(err.find("nothereは"), std::string::npos) << err;
    EXPECT_NE(err.find("nothere2は"), std::string::npos) << err;
    EXPECT_EQ(S->IfDepth, 0);
    EXPECT_EQ(S->OpenIfCount, 0);
}

TEST_F(Script, OneLineIfJumpsCallsAndReturns) {
    const Lines lines = {
        "#init",
        "#if 0 goto skip",
        "#h1 = 1",
        "#if 1 GOTO skip",
        "#h2 = 1",
        "#:skip",
        "#if h1 = 1 gosub sub",
        "#h4 = h3 + 1",
        "#goto end",
        "#:sub",
        "#h3 = 5",
        "#if 1 return",
        "#h5 = 1",
        "#:end",
    };
    ASSERT_TRUE(Load(lines));
    Run();
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 0);
    EXPECT_EQ(Var("h3"), 5);
    EXPECT_EQ(Var("h4"), 6);
    EXPECT_EQ(Var("h5"), 0);
    EXPECT_EQ(S->OpenIfCount, 0);  // the one-line forms open no level
    EXPECT_EQ(S->CallDepth, 0);
}

TEST_F(Script, GotoClosesOpenIfsAndAMissingLabelIsIgnored) {
    const Lines lines = {
        "#init",
        "#if 1", "#if 1",
        "#goto nowhere",
        "#h1 = 1",
        "#goto out",
        "#endif", "#endif",
        "#:out",
        "#if 0",
        "#endif",
        "#h2 = 1",
    };
    ASSERT_TRUE(Load(lines));
    Run();
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(S->IfDepth, 0);
    EXPECT_EQ(S->OpenIfCount, 0);
    EXPECT_EQ(S->IfStack[0], 1);
}

// A jump finds its label whatever the letter case; of two labels that
// compare equal the first in the file wins, wherever among 500 it stands.
TEST_F(Script, JumpsFindTheFirstLabelOfTheirNameInAnyCase) {
    struct Case {
        const char* Jump;
        int Expected;  // h1 afterwards; 9: no label found
    };
    const Case cases[] = {
        {"goto alpha", 1},  {"goto ALPHA", 1},  {"gosub Alpha", 1},   {"goto bEtA", 3},
        {"goto last", 4},   {"gosub LAST", 4},  {"goto l250", 5},     {"goto missing", 9},
        {"goto alph", 9},   {"goto alphaa", 9}, {"goto L251", 6},
    };
    for (const Case& c : cases) {
        Lines lines = {"#init", std::string("#") + c.Jump, "#h1 = 9", "#goto end",
                       "#:Alpha", "#h1 = 1", "#goto end", "#:ALPHA", "#h1 = 2", "#goto end",
                       "#:beta", "#h1 = 3", "#goto end"};
        for (int i = 0; i < 494; ++i) lines.push_back("#:l" + std::to_string(i));
        lines.insert(lines.end(), {"#:L250", "#h1 = 6", "#goto end", "#:last", "#h1 = 4", "#goto end", "#:end"});
        // ":l250" stands before ":L250" and wins; it falls through to ":L250"'s
        // lines unless its own run first: give it a body of its own.
        const auto at = std::find(lines.begin(), lines.end(), "#:l250");
        lines.insert(at + 1, {"#h1 = 5", "#goto end"});
        ASSERT_TRUE(Load(lines)) << c.Jump;
        ASSERT_EQ(S->LabelCount, 500) << c.Jump;
        Run();
        EXPECT_EQ(Var("h1"), c.Expected) << c.Jump;
        NewScenario();
    }
}

TEST_F(Script, AGosubKeepsTheIfLevelsAndItsReturnRestoresThem) {
    const Lines lines = {
        "#init",
        "#if 1",
        "#gosub sub",  // at IfDepth 1
        "#h2 = h1",
        "#endif",
        "#goto end",
        "#:sub",
        "#else",       // the caller's level, kept: now false
        "#h1 = h1 + 9",
        "#else",
        "#h1 = h1 + 3",
        "#if 1", "#if 1",  // left open by the subroutine
        "#return",
        "#:end",
    };
    ASSERT_TRUE(Load(lines));
    Run();
    EXPECT_EQ(Var("h1"), 3);
    EXPECT_EQ(Var("h2"), 3);
    EXPECT_EQ(S->IfDepth, 0);
    EXPECT_EQ(S->OpenIfCount, 0);
    EXPECT_EQ(S->CallDepth, 0);
    EXPECT_EQ(S->CaseLevel, 0);
}

TEST_F(Script, ModeBlocksAndFalseBranchesRunNothing) {
    const Lines lines = {
        "#init",
        "#mode on",
        "#h1 = 1",
        "a text line",
        "#mode off",
        "#MODE ON",
        "#h2 = 1",
        "#Mode Off",
        "#if 0",
        "hidden text",
        "#h3 = 1",
        "#endif",
        "#modex",  // another "#mode" line: an ordinary statement
        "#h4 = 1",
    };
    ASSERT_TRUE(Load(lines));
    Host.Skip = 1;
    Run();
    EXPECT_EQ(Var("h1"), 0);
    EXPECT_EQ(Var("h2"), 0);
    EXPECT_EQ(Var("h3"), 0);
    EXPECT_EQ(Var("h4"), 1);
    const auto executed = Executed();
    EXPECT_FALSE(Ran(executed, "a text line"));
    EXPECT_FALSE(Ran(executed, "hidden text"));
    EXPECT_TRUE(Ran(executed, "#modex"));
}

TEST_F(Script, AssignmentsNeedTheirBlanksAndNeverStoreANegativeValue) {
    const Lines lines = {"#init", "#h1 = 4", "#h1=5", "#h2 = 0 - 5", "#h3 = 3", "#h3 =", "#undeclared = 1", "#h4 = 1 +"};
    ASSERT_TRUE(Load(lines));
    Run();
    EXPECT_EQ(Var("h1"), 4);
    EXPECT_EQ(Var("h2"), 0);
    EXPECT_EQ(Var("h3"), 0);
    EXPECT_EQ(Var("h4"), 0);
    EXPECT_EQ(Var("undeclared"), -99999);
}

TEST_F(Script, TheStacksRefuseWhatDoesNotFit) {
    Lines lines = {"#init", "#int n", "#return", "#endif", "#break menu", "#h1 = 1"};
    for (int i = 0; i < 25; ++i) lines.push_back("#if 1");
    lines.push_back("#h2 = 1");
    for (int i = 0; i < 25; ++i) lines.push_back("#endif");
    for (const char* l : {"#goto r", "#:r", "#n = n + 1", "#if n < 50 gosub r", "#h3 = h3 + 1", "#return"})
        lines.push_back(l);
    ASSERT_TRUE(Load(lines));
    Run();
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(S->IfDepth, 0);
    // Every gosub opens a case level; the tenth nested one is refused.
    EXPECT_EQ(Var("n"), 10);
    EXPECT_EQ(Var("h3"), 10);
    EXPECT_EQ(S->CallDepth, 0);
    EXPECT_EQ(S->CaseLevel, 0);
}

namespace {

// What a pick of item d of menu i does before the interpreter goes on.
void Pick(Scenario& s, int i, int d) {
    ChoiceMenu& m = s.Menus[i];
    ++m.PickCount[d];
    ++m.SecondPickCount[d];
    m.LastPicked = d;
    s.CurrentMenuIndex = i;
    s.CaseSkip[s.CaseLevel] = 0;
    s.CaseOpen[s.CaseLevel] = 1;
    std::fseek(s.ScriptFile, m.ItemPosition[d], SEEK_SET);
}

}  // namespace

TEST_F(Script, CaseBranchesCountThePicksOfAnItem) {
    const Lines lines = {
        "#init",
        "#menu m",
        "#item \"a\"",
        "#h10 = h10 + 1",  // before the first case: runs every time
        "#case 1",
        "#h1 = h1 + 1",
        "#if 1",           // skipped with its branch: the if stack is not touched
        "#case 2",
        "#h2 = h2 + 1",
        "#case 2",         // a second "case 2" is never taken
        "#h4 = h4 + 1",
        "#default",
        "#h3 = h3 + 1",
        "#endmenu",        // the branch runs on to the end of the file
    };
    ASSERT_TRUE(Load(lines));
    for (int pick = 1; pick <= 4; ++pick) {
        Pick(*S, 0, 1);
        Run();
        // Opened by the first branch only: skipped later, it opens nothing.
        EXPECT_EQ(S->IfDepth, 1) << pick;
    }
    EXPECT_EQ(Var("h10"), 4);
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(Var("h4"), 0);
    EXPECT_EQ(Var("h3"), 2);
    EXPECT_EQ(Var("m01"), 4);
}

TEST_F(Script, CaseBranchesOutsideAMenuDoNothing) {
    ASSERT_TRUE(Load({"#init", "#case 1", "#h1 = 1", "#caseif 0", "#h2 = 1", "#default", "#h3 = 1"}));
    Run();
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(Var("h3"), 1);
    EXPECT_EQ(S->CaseSkip[0], 0);
}

TEST_F(Script, BreakMenuInsideAnIfClosesOneLevelAndGotoReopensTheCase) {
    const Lines lines = {
        "#init",
        "#goto start",
        "#:away",
        "#h2 = 1",
        "#goto end",
        "#:start",
        "#menu m",
        "#item \"a\"",
        "#if 1",
        "#case 1",
        "#break menu",
        "#endif",
        "#item \"b\"",
        "#caseif h5 = 0",
        "#goto away",
        "#endmenu",
        "#h1 = 1",
        "#:end",
    };
    ASSERT_TRUE(Load(lines));
    Pick(*S, 0, 1);
    Run();
    EXPECT_EQ(Var("h1"), 1);
    EXPECT_EQ(S->IfDepth, 0);
    EXPECT_EQ(S->OpenIfCount, 1);  // reset by the next jump
    EXPECT_EQ(Var("h2"), 0);
    EXPECT_EQ(S->CurrentMenuIndex, -1);
    EXPECT_EQ(S->CaseOpen[0], 1);

    Pick(*S, 0, 2);
    Run();
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(S->CaseOpen[0], 1);  // a jump out of the branch opens the case again
    EXPECT_EQ(S->OpenIfCount, 0);
}

TEST_F(Script, TextLinesAndPageEndsKeepThePageState) {
    std::string longLine;
    for (int i = 0; i < 100; ++i) longLine += "\x82\xa0";  // あ x 100: 200 bytes
    const Lines lines = {
        "#text wait 2",
        "#text lwait 3",
        "\x82\xa0\x82\xa2",  // あい
        "\x82\xa4",          // う
        "%",
        "%",
        "#print \"\x82\xa6\"",
        "#printcr",
        "#pause 5",
        longLine,
    };
    ASSERT_TRUE(Load(lines));
    Host.Skip = 1;
    Run();
    EXPECT_EQ(Host.CallsOf("SetCharDelay"), std::vector<std::string>{"SetCharDelay 36"});
    EXPECT_EQ(Host.CallsOf("SetEffectPause"), std::vector<std::string>{"SetEffectPause 54"});
    // The page ends: the second "%" and "printcr" end pages with nothing
    // shown, which are cleared first; each page end then moves four lines on.
    EXPECT_EQ(Host.CallsOf("PreparePageWait"),
              (std::vector<std::string>{"PreparePageWait 0", "PreparePageWait 1", "PreparePageWait 0"}));
    EXPECT_EQ(Host.CallsOf("NextTextLine").size(), 12u);
    // The last page: a text line of 200 bytes, cut to fit without
    // splitting a character.
    const auto shown = Host.CallsOf("ShowText");
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], "ShowText \x82\xa6");
    EXPECT_EQ(shown[3], "ShowText " + longLine.substr(0, 126));
    EXPECT_EQ(S->PageState, 1);
    EXPECT_EQ(S->PageStartPos, LineStart(lines, 9));
    const auto executed = Executed();
    EXPECT_TRUE(Ran(executed, "#print \"\x82\xa6\""));
    EXPECT_TRUE(Ran(executed, "%"));

    // Without skip mode "pause" sleeps n x 18 ms.
    NewScenario();
    ASSERT_TRUE(Load({"#pause 5"}));
    Host.Skip = 0;
    const std::uint32_t before = Clock::GetTickCount();
    Run();
    EXPECT_EQ(Clock::GetTickCount() - before, 90u);
}

TEST_F(Script, EndLeavesTheStateOfAFreshStartAndWritesTheFlags) {
    const Lines lines = {
        "#init",
        "#int x",
        "#goto start",  // the menu is only there for its counters
        "#menu m",
        "#item \"a\"",
        "#endmenu",
        "#:start",
        "#x = 4",
        "#h2 = 7",
        "#clearend3 = 1",
        "#if 1",
        "#END 3",
        "#h3 = 1",
    };
    ASSERT_TRUE(Load(lines));
    S->Menus[0].PickCount[1] = 2;
    S->Menus[0].SecondPickCount[1] = 2;
    Run();
    EXPECT_TRUE(S->Terminated());
    EXPECT_EQ(Var("h3"), 0);
    EXPECT_EQ(Var("x"), 0);
    EXPECT_EQ(Var("h2"), 7);
    EXPECT_EQ(Var("cleargame"), 1);
    EXPECT_EQ(Var("systemmode"), 3);
    EXPECT_EQ(S->EndArgument, 3);
    EXPECT_EQ(S->Menus[0].PickCount[1], 0);
    EXPECT_EQ(S->Menus[0].SecondPickCount[1], 2);
    EXPECT_EQ(S->IfDepth, 0);
    EXPECT_EQ(S->OpenIfCount, 0);
    EXPECT_EQ(S->PageState, 0);
    EXPECT_EQ(std::ftell(S->ScriptFile), 0);
    EXPECT_EQ(S->FlagCache[kClearGame], 1);
    // The end procedure's hand-overs, in order.
    const std::vector<std::string> expected = {
        "QuitGame",
        "WriteSystemFlags",
        "ClearMessageWindow 2",
        "MusicCommand 2 [] 1",
        "SetSkipMode 0",
        "SetTextSpeed 0",
        "SetTextMode 0",
        "ApplyWindowState 0",
        "SetPageLayer 0 -1 [] 0 0",
        "SetPageLayer 1 -1 [] 0 0",
        "SetPageLayer 2 -1 [] 0 0",
        "SetPageLayer 3 -1 [] 0 0",
        "SetPageLayer 4 -1 [] 0 0",
    };
    const std::size_t from = Host.Calls.size() - expected.size();
    EXPECT_EQ(std::vector<std::string>(Host.Calls.begin() + static_cast<long>(from), Host.Calls.end()), expected);
    // What the flags file gets when the host writes it.
    S->CollectSystemFlags();
    EXPECT_EQ(S->FlagCache[kClearEnd1 + 2], 1);
    EXPECT_EQ(S->FlagCache[kH1 + 1], 7);
}

TEST_F(Script, AnEndMarkerEndsTheGameAndReadingGoesOnAtTheFirstRecord) {
    auto record = [](std::string& file, const std::string& text) {
        std::string bytes = text;
        ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(),
                                    static_cast<std::uint32_t>(file.size()));
        file += static_cast<char>(bytes.size());
        file += '\0';
        file += bytes;
    };
    std::string file = "PE";
    record(file, "#init");
    record(file, "#h1 = 2");
    const long marker = static_cast<long>(file.size());
    file += "\xff\xff";
    // The pre-scan meets the marker: it stops and the game ends.
    EXPECT_FALSE(LoadBytes(file));
    EXPECT_TRUE(S->Terminated());
    EXPECT_EQ(S->FileMode, 2);
    EXPECT_EQ(S->EndArgument, 1);
    EXPECT_EQ(Host.CallsOf("WriteSystemFlags").size(), 1u);

    // Met at run time, it runs the end procedure and the first record is read.
    NewScenario();
    S->ScriptFile = OpenFile((Dir / "maincon.scs").c_str(), "rb");
    S->FileMode = 2;
    std::fseek(S->ScriptFile, marker, SEEK_SET);
    ASSERT_TRUE(S->ReadStatement());
    EXPECT_STREQ(S->LineBuffer, "#init");
    EXPECT_TRUE(S->Terminated());
    EXPECT_EQ(S->EndArgument, 1);
}
