// The main window's text and choice hand-overs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interp/Scenario.h"
#include "platform/Encoding.h"
#include "tests/text/FormFixture.h"

using namespace textfixtures;

namespace {

struct Handovers : FormFixture {
    void SetUp() override {
        FormFixture::SetUp();
        Form->Pace.CharDelay = 0;
    }
    void SetNames() {
        THeroNames& n = Form->HeroNames;
        std::snprintf(n.FamilyNameKana, 16, "%s", Utf8ToSjis("やまだ").c_str());
        std::snprintf(n.GivenNameKana, 16, "%s", Utf8ToSjis("じろう").c_str());
        std::snprintf(n.FamilyNameKanji, 16, "%s", Utf8ToSjis("山田").c_str());
        std::snprintf(n.GivenNameKanji, 16, "%s", Utf8ToSjis("次郎").c_str());
        std::snprintf(n.GivenNameSpelled, 16, "%s", Utf8ToSjis("じ、ろ、う").c_str());
        std::snprintf(n.GivenNameStutter, 16, "%s", Utf8ToSjis("じ、次郎").c_str());
    }
    // Shows a UTF-8 line and returns it as the history got it.
    std::string Show(const std::string& utf8) {
        Form->ShowText(Utf8ToSjis(utf8).c_str());
        return SjisToUtf8(W->History[39]);
    }
    static void SetText(char (&field)[40], const std::string& utf8) {
        std::snprintf(field, sizeof field, "%s", Utf8ToSjis(utf8).c_str());
    }
    static void SetCondition(ChoiceMenu& m, int d, std::initializer_list<const char*> tokens) {
        m.CondFirst[d] = m.CondTokenCount;
        m.CondCount[d] = static_cast<std::int32_t>(tokens.size());
        for (const char* t : tokens) std::snprintf(m.CondTokens[m.CondTokenCount++], 20, "%s", t);
    }
};

}  // namespace

TEST_F(Handovers, ShowTextPutsTheHerosNamesInTheirCombinations) {
    SetNames();
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        // The kana given name; then the kanji one once; the family name is left.
        {"たろうと太郎と高橋と太郎", "じろうと次郎と高橋と太郎"},
        // The kanji family name: the given name once, the family name once more.
        {"高橋太郎です。高橋です", "山田次郎です。山田です"},
        {"高橋と高橋と高橋", "山田と山田と高橋"},
        {"高橋、た、太郎", "山田、た、次郎"},
        // The stutter alone.
        {"た、太郎！太郎", "じ、次郎！太郎"},
        // The kanji given name twice.
        {"太郎、太郎、太郎", "次郎、次郎、太郎"},
        // The spelled name only when nothing else matched.
        {"た、ろ、うと、た、ろ、う", "じ、ろ、うと、た、ろ、う"},
        {"たろう、た、ろ、う", "じろう、た、ろ、う"},
        // The kana family name is never replaced.
        {"たかはしさん", "たかはしさん"},
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.in), c.out) << c.in;
}

TEST_F(Handovers, ShowTextWithTheDefaultNamesKeepsTheText) {
    EXPECT_EQ(Show("高橋太郎と、た、ろ、う"), "高橋太郎と、た、ろ、う");
    EXPECT_EQ(Show("たろうと太郎"), "たろうと太郎");
}

TEST_F(Handovers, NameSubstitutionCutsALongLineToTheTextCapacity) {
    std::snprintf(Form->HeroNames.GivenNameKanji, 16, "%s", Utf8ToSjis("一二三四五六七").c_str());  // 14 bytes
    std::string line;
    for (int i = 0; i < 31; ++i) line += "太郎";
    line += "あ";  // 126 bytes
    // Two replacements make 146 bytes: 127 fit, so 63 whole characters are left.
    std::string substituted = "一二三四五六七一二三四五六七";
    for (int i = 0; i < 29; ++i) substituted += "太郎";
    const std::string expected = Utf8ToSjis(substituted).substr(0, 126);
    ASSERT_EQ(expected.size(), 126u);
    // One virtual millisecond per typed character counts what was printed.
    Form->Pace.CharDelay = 1;
    const std::uint32_t start = Clock::GetTickCount();
    Form->ShowText(Utf8ToSjis(line).c_str());
    EXPECT_EQ(Clock::GetTickCount() - start, 63u);
    EXPECT_EQ(std::string(W->History[39]), expected.substr(0, 79));
}

TEST_F(Handovers, ShowTextPrintsTheNextLineAndMarksThePage) {
    Form->Screen->DstPage = 4;
    Form->Screen->Pages[4]->NeedsRebuild = false;
    Show("あいう");
    EXPECT_EQ(W->LineCount, 1);
    EXPECT_TRUE(Form->Screen->Pages[4]->NeedsRebuild);
    EXPECT_EQ(W->Target, &Form->ScreenImage());
    Show("かき");
    EXPECT_EQ(W->LineCount, 2);
    EXPECT_EQ(SjisToUtf8(W->History[38]), "あいう");
}

TEST_F(Handovers, ADollarAloneClearsTheWindowWithoutPrinting) {
    Show("あいう");
    Form->ShowText("$");
    EXPECT_EQ(W->LineCount, 0);
    EXPECT_EQ(SjisToUtf8(W->History[39]), "あいう");
    EXPECT_EQ(MarkerAt(W->TextLayer, 8, 10), -1);
}

TEST_F(Handovers, AClickDuringSkipModeEndsItAtTheNextLine) {
    struct Case {
        bool cd, midi;
        std::uint8_t source;
    };
    for (const Case& c : {Case{false, true, 0}, Case{true, false, 1}, Case{false, false, 2}}) {
        Form->Pace.SkipMode = 1;
        Form->StopSkipRequest = 1;
        Form->MusicSource = 3;
        Form->CD1->Checked = c.cd;
        Form->Midi->Checked = c.midi;
        Form->None->Checked = !c.cd && !c.midi;
        Show("あ");
        EXPECT_EQ(Form->Pace.SkipMode.load(), 0);
        EXPECT_EQ(Form->StopSkipRequest, 0);
        EXPECT_EQ(Form->MusicSource, c.source);
    }
    // Without the click skip mode goes on.
    Form->Pace.SkipMode = 1;
    Show("あ");
    EXPECT_EQ(Form->Pace.SkipMode.load(), 1);
}

TEST_F(Handovers, TheTextSwitchedBackOnBringsTheWindowUp) {
    W->RestoreBackground(1);
    W->SetState(1);
    FillBitmap(Form->ScreenImage(), 200, 10, 10);
    Form->SavedWindowState = 3;
    Show("あ");
    EXPECT_EQ(W->DisplayState, 3);
    EXPECT_EQ(Form->SavedWindowState, -1);
    // The new panel was taken from the screen picture as it is now.
    EXPECT_EQ(W->SavedBackground.ScanLine(40)[3 * 100], 200);
    EXPECT_EQ(W->Target, &Form->ScreenImage());
}

TEST_F(Handovers, PreparePageWaitClearsOnlyWhenAsked) {
    Show("あ");
    W->SetTarget(nullptr);
    Form->PreparePageWait(false);
    EXPECT_EQ(W->LineCount, 1);
    EXPECT_EQ(W->Target, &Form->ScreenImage());
    Form->PreparePageWait(true);
    EXPECT_EQ(W->LineCount, 0);
    for (int i = 0; i < 6; ++i) Form->NextTextLine();
    EXPECT_EQ(W->LineCount, 4);
}

TEST_F(Handovers, ShowChoicesOffersTheItemsWhoseConditionsHold) {
    ChoiceMenu m{};
    SetText(m.ItemText[1], "いち");
    SetText(m.ItemText[2], "に");
    SetText(m.ItemText[3], "さん");
    SetCondition(m, 3, {"1", "=", "2"});
    SetText(m.ItemText[4], "よん");
    SetCondition(m, 4, {"2", "=", "2"});
    m.PickCount[2] = 3;
    Form->CurrentMenu = nullptr;
    Form->Pace.SkipMode = 1;
    Form->cancel->Enabled = false;
    Form->ShowChoices(m);
    EXPECT_EQ(Form->CurrentMenu, &m);
    EXPECT_EQ(Form->Pace.SkipMode.load(), 0);  // a menu always ends skip mode
    EXPECT_FALSE(Form->cancel->Enabled);  // no cancel item
    EXPECT_EQ(W->ChoiceCount, 3);
    const int values[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(W->ChoiceValue[i], values[i]);
    EXPECT_EQ(SjisToUtf8(W->ChoiceText[2]), "よん");
    EXPECT_EQ(W->ChoiceFlag[1], 1);  // picked before
    EXPECT_EQ(W->ChoiceFlag[0], 0);
    const std::uint8_t shown[] = {0, 1, 1, 0, 1, 0};
    for (int d = 1; d <= 5; ++d) EXPECT_EQ(m.ItemShown[d], shown[d]) << d;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(W->ChoiceState[i], 0xFF);
    EXPECT_EQ(Form->ChosenItem, 0);  // nothing picked yet: the wait decides

    SetText(m.ItemText[0], "0");
    Form->ShowChoices(m);
    EXPECT_TRUE(Form->cancel->Enabled);
}

TEST_F(Handovers, AnAutomaticItemWhoseConditionHoldsIsPickedAtOnce) {
    ChoiceMenu m{};
    SetText(m.ItemText[1], "いち");
    SetCondition(m, 2, {"1", "=", "2"});  // automatic, false
    SetCondition(m, 3, {"3"});            // automatic, true
    SetText(m.ItemText[4], "よん");
    Form->ChosenItem = -1;
    Form->HoverChoice = 2;
    Form->WaitMode = Wait::PageEnd;
    Form->ShowChoices(m);
    EXPECT_EQ(Form->CurrentMenu, &m);
    EXPECT_EQ(Form->ChosenItem, 3);
    EXPECT_EQ(m.PickCount[3], 1);
    EXPECT_EQ(m.SecondPickCount[3], 1);
    EXPECT_EQ(m.LastPicked, 3);
    EXPECT_EQ(Form->HoverChoice, -1);
    EXPECT_EQ(Form->WaitMode, Wait::Nothing);
    EXPECT_EQ(Form->ScenarioThread->ChoiceTaken, 1);
    EXPECT_EQ(W->ChoiceCount, 0);  // nothing shown
    EXPECT_EQ(m.ItemShown[1], 1);
    EXPECT_EQ(m.ItemShown[4], 0);  // not reached
}

TEST_F(Handovers, ChoicesStayInsideTheWindowAndTheGridOfPage7) {
    ChoiceMenu m{};
    for (int d = 1; d <= 10; ++d) SetText(m.ItemText[d], "あ");
    // A condition whose tokens would lie outside the record is false.
    m.CondFirst[10] = 58;
    m.CondCount[10] = 5;
    Form->ShowChoices(m);
    EXPECT_EQ(W->ChoiceCount, 8);  // the window holds 8
    EXPECT_EQ(m.ItemShown[10], 0);
    // A small page 7 leaves room for 3 cells of 231 x 22 from (12, 12).
    Form->Screen->PageRects[7] = TRect{0, 0, 260, 80};
    Form->ShowChoices(m);
    EXPECT_EQ(W->ChoiceCount, 3);
    Form->Screen->PageRects[7] = TRect{0, 0, 100, 100};
    Form->ShowChoices(m);
    EXPECT_EQ(W->ChoiceCount, 0);
}
