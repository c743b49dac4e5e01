// SPDX-License-Identifier: GPL-3.0-or-later
// The text stage: the interpreter's text and choice hand-overs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/Encoding.h"
#include "tests/text/StageFixture.h"

using namespace textfixtures;

namespace {

struct Handovers : StageFixture {
    void SetUp() override {
        StageFixture::SetUp();
        Stage->Pace.CharDelay = 0;
    }
    void SetNames() {
        THeroNames& n = Stage->HeroNames;
        std::snprintf(n.FamilyNameKana, 16, "%s", Utf8ToSjis("やまだ").c_str());
        std::snprintf(n.GivenNameKana, 16, "%s", Utf8ToSjis("じろう").c_str());
        std::snprintf(n.FamilyNameKanji, 16, "%s", Utf8ToSjis("山田").c_str());
        std::snprintf(n.GivenNameKanji, 16, "%s", Utf8ToSjis("次郎").c_str());
        std::snprintf(n.GivenNameSpelled, 16, "%s", Utf8ToSjis("じ、ろ、う").c_str());
        std::snprintf(n.GivenNameStutter, 16, "%s", Utf8ToSjis("じ、次郎").c_str());
    }
    // Shows a UTF-8 line and returns it as the history got it.
    std::string Show(const std::string& utf8) {
        Stage->ShowText(Utf8ToSjis(utf8).c_str());
        return SjisToUtf8(W->History[39]);
    }
    // A list of items to show: (number, UTF-8 text, pick count).
    struct Item {
        int Number;
        const char* Text;
        int Picks;
    };
    static ChoiceList Items(std::initializer_list<Item> items) {
        ChoiceList list;
        for (const Item& i : items) {
            ChoiceList::Item& item = list.Items[list.Count++];
            item.Number = i.Number;
            std::snprintf(item.Text, sizeof item.Text, "%s", Utf8ToSjis(i.Text).c_str());
            item.PickCount = i.Picks;
        }
        return list;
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
    std::snprintf(Stage->HeroNames.GivenNameKanji, 16, "%s", Utf8ToSjis("一二三四五六七").c_str());  // 14 bytes
    std::string line;
    for (int i = 0; i < 31; ++i) line += "太郎";
    line += "あ";  // 126 bytes
    // Two replacements make 146 bytes: 127 fit, so 63 whole characters are left.
    std::string substituted = "一二三四五六七一二三四五六七";
    for (int i = 0; i < 29; ++i) substituted += "太郎";
    const std::string expected = Utf8ToSjis(substituted).substr(0, 126);
    ASSERT_EQ(expected.size(), 126u);
    // One virtual millisecond per typed character counts what was printed.
    Stage->Pace.CharDelay = 1;
    const std::uint32_t start = Clock::GetTickCount();
    Stage->ShowText(Utf8ToSjis(line).c_str());
    EXPECT_EQ(Clock::GetTickCount() - start, 63u);
    EXPECT_EQ(std::string(W->History[39]), expected.substr(0, 79));
}

TEST_F(Handovers, ShowTextPrintsTheNextLineAndMarksThePage) {
    int shown = 0;
    Stage->LineShown = [&shown] { ++shown; };
    Show("あいう");
    EXPECT_EQ(W->LineCount, 1);
    EXPECT_EQ(shown, 1);  // the page under the text is composed again
    EXPECT_EQ(W->Target, &Picture);
    Show("かき");
    EXPECT_EQ(W->LineCount, 2);
    EXPECT_EQ(SjisToUtf8(W->History[38]), "あいう");
}

TEST_F(Handovers, ADollarAloneClearsTheWindowWithoutPrinting) {
    Show("あいう");
    Stage->ShowText("$");
    EXPECT_EQ(W->LineCount, 0);
    EXPECT_EQ(SjisToUtf8(W->History[39]), "あいう");
    EXPECT_EQ(MarkerAt(W->TextLayer, 8, 10), -1);
}

TEST_F(Handovers, AClickDuringSkipModeEndsItAtTheNextLine) {
    int ended = 0;
    Stage->SkipEnded = [&ended] { ++ended; };
    Stage->Pace.SkipMode = 1;
    Stage->RequestSkipStop();
    Show("あ");
    EXPECT_EQ(Stage->Pace.SkipMode.load(), 0);
    EXPECT_EQ(ended, 1);  // the music silenced for it comes back
    // Without the click skip mode goes on.
    Stage->Pace.SkipMode = 1;
    Show("あ");
    EXPECT_EQ(Stage->Pace.SkipMode.load(), 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(Handovers, TheTextSwitchedBackOnBringsTheWindowUp) {
    Stage->SetTextMode(false);
    EXPECT_TRUE(Stage->InputBlocked());
    EXPECT_EQ(W->DisplayState, 0);
    W->SetState(1);
    Stage->SetTextMode(true);
    EXPECT_FALSE(Stage->InputBlocked());
    EXPECT_TRUE(Stage->TextOn());
    EXPECT_EQ(W->DisplayState, 1);  // not before the next line
    FillBitmap(Picture, 200, 10, 10);
    Show("あ");
    EXPECT_EQ(W->DisplayState, 3);
    // The new panel was taken from the screen picture as it is now.
    EXPECT_EQ(W->SavedBackground.ScanLine(40)[3 * 100], 200);
    EXPECT_EQ(W->Target, &Picture);
}

TEST_F(Handovers, PreparePageWaitClearsOnlyWhenAsked) {
    Show("あ");
    W->SetTarget(nullptr);
    Stage->PreparePageWait(false);
    EXPECT_EQ(W->LineCount, 1);
    EXPECT_EQ(W->Target, &Picture);
    Stage->PreparePageWait(true);
    EXPECT_EQ(W->LineCount, 0);
    for (int i = 0; i < 6; ++i) Stage->NextTextLine();
    EXPECT_EQ(W->LineCount, 4);
}

TEST_F(Handovers, AMenuEndsSkipModeAndShowsTheItemsItIsGiven) {
    int ended = 0;
    Stage->SkipEnded = [&ended] { ++ended; };
    Stage->Pace.SkipMode = 1;
    std::memset(W->ChoiceState, 1, sizeof W->ChoiceState);
    Stage->BeginChoices(false, false);
    EXPECT_EQ(Stage->Pace.SkipMode.load(), 0);  // a menu always ends skip mode
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Stage->CancelOffered);  // no cancel item
    for (int i = 0; i < 8; ++i) EXPECT_EQ(W->ChoiceState[i], 0xFF);
    Stage->ShowChoices(Items({{1, "いち", 0}, {2, "に", 3}, {4, "よん", 0}}));
    EXPECT_EQ(W->ChoiceCount, 3);
    const int values[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(W->ChoiceValue[i], values[i]);
    EXPECT_EQ(SjisToUtf8(W->ChoiceText[2]), "よん");
    EXPECT_EQ(W->ChoiceFlag[1], 1);  // picked before
    EXPECT_EQ(W->ChoiceFlag[0], 0);

    // A menu with a cancel item: it is offered, and the reader's cancel picks it.
    EXPECT_FALSE(Stage->CancelChoice());
    Stage->BeginChoices(true, true);
    EXPECT_TRUE(Stage->CancelOffered);
    EXPECT_TRUE(Stage->CancelChoice());
    Stage->HoverChoice = 4;
    EXPECT_EQ(Stage->PickChoice(), 4);
    EXPECT_EQ(Stage->HoverChoice, -1);
    EXPECT_EQ(Stage->PickChoice(), -1);  // nothing highlighted
}

TEST_F(Handovers, ChoicesStayInsideTheWindowAndTheGridOfPage7) {
    ChoiceList ten;
    for (int d = 1; d <= 10; ++d) {
        ChoiceList::Item& item = ten.Items[ten.Count++];
        item.Number = d;
        std::snprintf(item.Text, sizeof item.Text, "%s", Utf8ToSjis("あ").c_str());
    }
    TRect area{0, 0, 640, 480};
    Stage->ChoiceArea = &area;
    Stage->ShowChoices(ten);
    EXPECT_EQ(W->ChoiceCount, 8);  // the window holds 8
    // A small page 7 leaves room for 3 cells of 231 x 22 from (12, 12).
    area = TRect{0, 0, 260, 80};
    Stage->ShowChoices(ten);
    EXPECT_EQ(W->ChoiceCount, 3);
    area = TRect{0, 0, 100, 100};
    Stage->ShowChoices(ten);
    EXPECT_EQ(W->ChoiceCount, 0);
}
