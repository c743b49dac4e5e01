// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter's block of a save slot: its layout, what a load restores
// and derives, and the blocks it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/interp/InterpFixture.h"
#include "tests/support/SlotBytes.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう"

const Lines kScript = {
    "#int score = 3",  // 0
    "#init",           // 1
    "#menu walk",      // 2
    "#item 0",         // 3
    "#item \"a\"",     // 4
    "#case 1",         // 5
    kLine,             // 6
    "%",               // 7
    "#endmenu",        // 8
    kLine,             // 9
    "%",               // 10
    "#menu talk",      // 11
    "#item \"b\"",     // 12
    kLine,             // 13
    "#endmenu",        // 14
    "#END",            // 15
};

std::int32_t LineStart(std::size_t k) { return testsupport::LineStart(kScript, k); }

struct SaveStateTest : InterpFixture {
    void SetUp() override {
        InterpFixture::SetUp();
        ASSERT_TRUE(Load(kScript));
    }

    std::vector<std::uint8_t> Save() const {
        std::vector<std::uint8_t> out;
        S->SaveState(out);
        return out;
    }
    static std::vector<std::uint8_t> Raw(const std::string& s) { return {s.begin(), s.end()}; }

    // The variable table as the running game has it, for the block builder.
    std::vector<BlockBytes::Variable> TableNow() const {
        std::vector<BlockBytes::Variable> vars;
        for (int i = 0; i < S->VariableCount; ++i) vars.push_back({S->Variables[i].Name, S->Variables[i].Value});
        return vars;
    }
};

}  // namespace

TEST_F(SaveStateTest, TheBlockHoldsEveryFieldInTheSlotOrder) {
    S->PageStartPos = LineStart(9);
    for (int k = 0; k < 11; ++k) {
        S->Menus[1].PickCount[k] = k + 1;
        S->Menus[1].SecondPickCount[k] = 100 + k;
    }
    S->LastMenuIndex = 1;
    S->CallDepth = 2;
    const std::int32_t positions[] = {11, 22}, menus[] = {-1, 0}, depths[] = {0, 1}, counts[] = {0, 1};
    for (int k = 0; k < 2; ++k) {
        S->ReturnPositions[k] = positions[k];
        S->ReturnMenus[k] = menus[k];
        S->ReturnIfDepths[k] = depths[k];
        S->ReturnIfCounts[k] = counts[k];
    }
    S->CaseSkip[1] = 1;
    S->CaseOpen[2] = 1;
    S->CaseLevel = 2;
    S->IfStack[1] = 7;
    S->IfDepth = 1;
    S->OpenIfCount = 1;
    ASSERT_TRUE(S->SetVariable("score", 12345678));

    BlockBytes b;
    b.Resume = LineStart(9);
    b.Menus.assign(2, std::vector<std::int32_t>(22, 0));
    for (int k = 0; k < 11; ++k) {
        b.Menus[1][static_cast<std::size_t>(k)] = k + 1;
        b.Menus[1][static_cast<std::size_t>(11 + k)] = 100 + k;
    }
    b.LastMenu = 1;
    b.Frames = {{11, -1, 0, 0}, {22, 0, 1, 1}};
    b.CaseSkip[1] = 1;
    b.CaseOpen[2] = 1;
    b.CaseLevel = 2;
    b.IfStack[1] = 7;
    b.IfDepth = 1;
    b.OpenIfs = 1;
    b.Variables = TableNow();
    const std::vector<std::uint8_t> saved = Save();
    EXPECT_EQ(saved.size(), 162u + 88 * 2 + 16 * 2 + 44 * static_cast<std::size_t>(S->VariableCount));
    EXPECT_EQ(saved, Raw(b.Bytes()));
}

TEST_F(SaveStateTest, ALoadRestoresTheStateAndResumesAtTheSavedPageStart) {
    S->PageStartPos = LineStart(13);
    S->Menus[0].PickCount[1] = 2;
    S->Menus[1].SecondPickCount[1] = 5;
    S->CallDepth = 1;
    S->ReturnPositions[0] = LineStart(10);
    S->ReturnMenus[0] = 0;
    S->CaseLevel = 1;
    S->CaseOpen[1] = 1;
    ASSERT_TRUE(S->SetVariable("score", 9));
    const std::vector<std::uint8_t> saved = Save();

    NewScenario();
    ASSERT_TRUE(Load(kScript));
    S->PageStartPos = 77;
    ASSERT_TRUE(S->CheckState(saved.data(), saved.size()));
    S->LoadState(saved.data(), saved.size());
    EXPECT_EQ(S->PendingSeek, LineStart(13));
    EXPECT_EQ(S->PageStartPos, 77);  // the page start is the running game's until it reads on
    EXPECT_EQ(S->Menus[0].PickCount[1], 2);
    EXPECT_EQ(S->Menus[1].SecondPickCount[1], 5);
    EXPECT_EQ(S->CallDepth, 1);
    EXPECT_EQ(S->ReturnPositions[0], LineStart(10));
    EXPECT_EQ(S->ReturnMenus[0], 0);
    EXPECT_EQ(S->CaseLevel, 1);
    EXPECT_EQ(Var("score"), 9);
    EXPECT_EQ(S->CurrentMenuIndex, 1);  // line 13 lies in menu "talk"
    // A save of the loaded state gives the same block, resume point aside.
    S->PageStartPos = LineStart(13);
    EXPECT_EQ(Save(), saved);
}

// The menu whose branches hold the resume point becomes the current one;
// a save taken at a choice (on the "menu" line) resumes with none.
TEST_F(SaveStateTest, TheCurrentMenuComesFromTheMenusPositions) {
    struct Case {
        std::int32_t Resume;
        std::int32_t Menu;
    } cases[] = {
        {LineStart(6), 0},   // in item "a"'s branch
        {LineStart(2), -1},  // the "menu" line: the menu is shown again
        {LineStart(3), 0},   // just after the "menu" line
        {LineStart(9), 0},   // just after "endmenu": still within
        {LineStart(10), -1},
        {LineStart(13), 1},
        {LineStart(15), 1},
        {0, -1},
    };
    for (const Case& c : cases) {
        BlockBytes b;
        b.Resume = c.Resume;
        b.Menus.assign(2, std::vector<std::int32_t>(22, 0));
        b.Variables = TableNow();
        const std::vector<std::uint8_t> block = Raw(b.Bytes());
        S->CurrentMenuIndex = 5;
        S->LoadState(block.data(), block.size());
        EXPECT_EQ(S->CurrentMenuIndex, c.Menu) << "resume at " << c.Resume;
    }
}

TEST_F(SaveStateTest, ASystemFlagSetInEitherGameStaysSet) {
    ASSERT_TRUE(S->SetVariable("clearend3", 1));  // set in the running game only
    ASSERT_TRUE(S->SetVariable("h2", 0));
    ASSERT_TRUE(S->SetVariable("score", 3));
    BlockBytes b;
    b.Variables = TableNow();
    for (auto& v : b.Variables) {
        if (v.Name == "clearend3") v.Value = 0;
        if (v.Name == "cleargame") v.Value = 4;  // set in the saved game only
        if (v.Name == "h2") v.Value = 0;
    }
    // h12 is missing from the saved table: it is not stored after the load.
    std::erase_if(b.Variables, [](const BlockBytes::Variable& v) { return v.Name == "h12"; });
    const std::vector<std::uint8_t> block = Raw(b.Bytes());
    S->LoadState(block.data(), block.size());
    EXPECT_EQ(Var("clearend3"), 1);
    EXPECT_EQ(Var("cleargame"), 1);
    EXPECT_EQ(Var("h2"), 0);
    EXPECT_EQ(Var("h12"), -99999);
    EXPECT_EQ(S->VariableCount, static_cast<std::int32_t>(b.Variables.size()));

    // A running game without the flags counts each as set.
    NewScenario();
    ASSERT_TRUE(Load({"#int score = 1", "#END"}));
    S->LoadState(block.data(), block.size());
    EXPECT_EQ(Var("h2"), 1);
    EXPECT_EQ(Var("clearend3"), 1);
    EXPECT_EQ(Var("score"), 3);
}

// A table made elsewhere may list its names in any order: every one is
// still found.
TEST_F(SaveStateTest, AVariableTableInAnyOrderIsFound) {
    BlockBytes b;
    b.Variables = {{"zeta", 1}, {"Alpha", 2}, {"mid", 3}, {"beta", 4}};
    const std::vector<std::uint8_t> block = Raw(b.Bytes());
    S->LoadState(block.data(), block.size());
    for (const auto& v : b.Variables) {
        EXPECT_TRUE(S->SetVariable(v.Name.c_str(), v.Value + 10)) << v.Name;
        EXPECT_EQ(Var(v.Name.c_str()), v.Value + 10) << v.Name;
    }
}

// Nothing beyond a table is ever read or written: such a block, or one
// cut short, is refused whole.
TEST_F(SaveStateTest, ABlockBeyondTheTablesOrCutShortIsRefusedAndChangesNothing) {
    const auto good = [this] {
        BlockBytes b;
        b.Resume = LineStart(9);
        b.Menus.assign(2, std::vector<std::int32_t>(22, 1));
        b.Frames = {{LineStart(10), 0, 1, 1}};
        b.CaseLevel = 1;
        b.Variables = TableNow();
        return b;
    };
    struct Case {
        const char* What;
        void (*Spoil)(BlockBytes&);
        std::size_t Cut = 0;  // bytes taken off the end
    };
    const std::int32_t scriptSize = S->ScriptSize();
    static std::int32_t pastEnd;
    pastEnd = scriptSize + 1;
    const Case cases[] = {
        {"101 menus", [](BlockBytes& b) { b.Menus.assign(101, std::vector<std::int32_t>(22, 0)); }},
        {"a negative menu count", [](BlockBytes& b) { b.MenuCount = -1; }},
        {"call depth 26", [](BlockBytes& b) { b.Frames.assign(26, {}); }},
        {"a negative call depth", [](BlockBytes& b) { b.Depth = -1; }},
        {"501 variables",
         [](BlockBytes& b) {
             b.Variables.clear();
             for (int i = 0; i < 501; ++i) b.Variables.push_back({"v" + std::to_string(i), i});
         }},
        {"a negative variable count", [](BlockBytes& b) { b.VariableCount = -5; }},
        {"case level 10", [](BlockBytes& b) { b.CaseLevel = 10; }},
        {"if depth 20", [](BlockBytes& b) { b.IfDepth = 20; }},
        {"a return to if depth 20", [](BlockBytes& b) { b.Frames[0].IfDepth = 20; }},
        {"a return to menu 100", [](BlockBytes& b) { b.Frames[0].Menu = 100; }},
        {"a resume point past the script", [](BlockBytes& b) { b.Resume = pastEnd; }},
        {"a negative resume point", [](BlockBytes& b) { b.Resume = -1; }},
        {"a name without its NUL", [](BlockBytes& b) { b.Variables[0].Name = std::string(40, 'x'); }},
        {"one byte short", [](BlockBytes&) {}, 1},
        {"short of a whole variable", [](BlockBytes&) {}, 44},
    };
    {
        const std::string ok = good().Bytes();
        ASSERT_TRUE(S->CheckState(reinterpret_cast<const std::uint8_t*>(ok.data()), ok.size()));
    }
    for (const Case& c : cases) {
        BlockBytes b = good();
        c.Spoil(b);
        std::string bytes = b.Bytes();
        bytes.resize(bytes.size() - c.Cut);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const ScriptVariable before = S->Variables[0];
        const std::int32_t count = S->VariableCount;
        EXPECT_FALSE(S->CheckState(data, bytes.size())) << c.What;
        S->LoadState(data, bytes.size());
        EXPECT_EQ(S->PendingSeek, -1) << c.What;
        EXPECT_EQ(S->CallDepth, 0) << c.What;
        EXPECT_EQ(S->CaseLevel, 0) << c.What;
        EXPECT_EQ(S->MenuCount, 2) << c.What;
        EXPECT_EQ(S->VariableCount, count) << c.What;
        EXPECT_EQ(std::memcmp(&S->Variables[0], &before, sizeof before), 0) << c.What;
    }
    // Bytes after a name's NUL are no reason to refuse: slots hold names as
    // they lay in memory.
    BlockBytes b = good();
    std::string bytes = b.Bytes();
    bytes[162 + 88 * 2 + 16 + 38] = 'q';  // in the first variable's field, after its name
    EXPECT_TRUE(S->CheckState(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A block is exactly as long as its counts say: bytes left over after it
// (a stray byte, a variable the count does not hold) are refused as well.
TEST_F(SaveStateTest, ABlockWithBytesLeftOverIsRefusedAndChangesNothing) {
    BlockBytes b;
    b.Resume = LineStart(9);
    b.Variables = TableNow();
    b.Variables[0].Value = 4242;
    const std::string whole = b.Bytes();
    ASSERT_TRUE(S->CheckState(reinterpret_cast<const std::uint8_t*>(whole.data()), whole.size()));
    std::string variable;
    AppendField(variable, "extra", 40);
    AppendLE32(variable, 1);
    for (const std::string& tail : {std::string(1, '\0'), variable}) {
        const std::string bytes = whole + tail;
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const ScriptVariable before = S->Variables[0];
        EXPECT_FALSE(S->CheckState(data, bytes.size())) << tail.size();
        S->LoadState(data, bytes.size());
        EXPECT_EQ(S->PendingSeek, -1) << tail.size();
        EXPECT_EQ(S->MenuCount, 2) << tail.size();
        EXPECT_EQ(std::memcmp(&S->Variables[0], &before, sizeof before), 0) << tail.size();
    }
}
