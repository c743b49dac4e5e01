// The screens' rules in-process: the hit test, the load screen's slots and
// time stamps, the name entry's filters and made names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "screens/ButtonScreens.h"
#include "screens/NameEntry.h"

TEST(ButtonScreens, AButtonHoldsItsLeftAndTopEdgesButNotItsRightAndBottom) {
    const ButtonRect rects[] = {{200, 100, 450, 170}, {200, 170, 450, 240}, kDisabledButton};
    EXPECT_EQ(HitButton(rects, 3, 200, 100), 0);
    EXPECT_EQ(HitButton(rects, 3, 449, 169), 0);
    EXPECT_EQ(HitButton(rects, 3, 449, 170), 1);  // the first that holds it
    EXPECT_EQ(HitButton(rects, 3, 450, 150), -1);
    EXPECT_EQ(HitButton(rects, 3, 199, 150), -1);
    EXPECT_EQ(HitButton(rects, 3, 0, -1), -1);  // a disabled button holds no point
    EXPECT_EQ(HitButton(&kDisabledButton, 1, 0, -1), -1);
}

TEST(ButtonScreens, TheCodeTablesLeadWhereTheMenusGo) {
    const int title[] = {1, 3, 4, 5}, start[] = {13, 2, 0}, extras[] = {8, 6, 12, 11, 0}, gallery[] = {9, 10};
    EXPECT_TRUE(std::equal(title, title + 4, kTitleButtons.Codes));
    EXPECT_TRUE(std::equal(start, start + 3, kGameStartButtons.Codes));
    EXPECT_TRUE(std::equal(extras, extras + 5, kExtrasButtons.Codes));
    EXPECT_TRUE(std::equal(gallery, gallery + 2, kGalleryMenuButtons.Codes));
    EXPECT_EQ(kTitleButtons.Count, 4);
    EXPECT_EQ(kExtrasButtons.Count, 5);
}

TEST(LoadScreen, SlotButtonsStandInTwoColumnsOfFive) {
    const ButtonRect first = LoadSlotButton(0), fifth = LoadSlotButton(4), sixth = LoadSlotButton(5),
                     last = LoadSlotButton(9);
    EXPECT_EQ((std::array{first.Left, first.Top, first.Right, first.Bottom}), (std::array{75, 140, 200, 190}));
    EXPECT_EQ((std::array{fifth.Left, fifth.Top, fifth.Right, fifth.Bottom}), (std::array{75, 340, 200, 390}));
    EXPECT_EQ((std::array{sixth.Left, sixth.Top, sixth.Right, sixth.Bottom}), (std::array{305, 140, 430, 190}));
    EXPECT_EQ((std::array{last.Left, last.Top, last.Right, last.Bottom}), (std::array{305, 340, 430, 390}));
    EXPECT_STREQ(LoadScreenPicture(0, false), "Load1.sga");
    EXPECT_STREQ(LoadScreenPicture(1, true), "Load4.sga");
}

TEST(LoadScreen, TheTimeStampShowsItsDateAboveItsTime) {
    char date[16], time[16];
    FormatLoadStamp("980203210509", date, time);
    EXPECT_STREQ(date, "98/02/03");
    EXPECT_STREQ(time, "21:05:09");
}

namespace {

std::string Kept(const std::string& in, bool kana) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s", in.c_str());
    return kana ? KeepKana(buf) : KeepKanji(buf);
}

}  // namespace

TEST(NameEntry, EachBoxKeepsOnlyItsCharacters) {
    struct Case {
        std::string In, Kana, Kanji;
    } cases[] = {
        {"\x82\xbd\x82\xeb\x82\xa4", "\x82\xbd\x82\xeb\x82\xa4", ""},    // たろう
        {"\x83\x5e\x83\x8d\x83\x45", "", ""},                            // タロウ: katakana in neither
        {"abc", "", ""},
        {"\x82\xa0\x81\x5b\x82\xa2", "\x82\xa0\x82\xa2", ""},            // あーい: no long-vowel mark
        {"\x91\xbe\x98\x59\x81\x58", "", "\x91\xbe\x98\x59"},            // 太郎々: no iteration mark
        {"\x88\x9f\xea\xa4\x88\x9e", "", "\x88\x9f\xea\xa4"},            // 亜 熙 in, the code before 亜 out
        {"\x82\x9f\x82\xf1\x82\xf2", "\x82\x9f\x82\xf1", ""},            // ぁ ん in, the code after ん out
        {"a\x82\xa0" "b", "\x82\xa0", ""},                               // one-byte characters one byte each
        {"\x82", "", ""},                                                // a lead byte the text ends after
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kept(c.In, true), c.Kana) << c.In;
        EXPECT_EQ(Kept(c.In, false), c.Kanji) << c.In;
    }
}

TEST(NameEntry, TheSpelledAndStutteredNamesFollowTheGivenName) {
    struct Case {
        std::string Kana, Kanji, Spelled, Stutter;
    } cases[] = {
        // たろう / 太郎 -> た、ろ、う / た、太郎
        {"\x82\xbd\x82\xeb\x82\xa4", "\x91\xbe\x98\x59", "\x82\xbd\x81\x41\x82\xeb\x81\x41\x82\xa4",
         "\x82\xbd\x81\x41\x91\xbe\x98\x59"},
        // きょうこ -> きょ、う、こ: no separator before the small ょ
        {"\x82\xab\x82\xe5\x82\xa4\x82\xb1", "\x8b\x9e", "\x82\xab\x82\xe5\x81\x41\x82\xa4\x81\x41\x82\xb1",
         "\x82\xab\x81\x41\x8b\x9e"},
        // one character: no separator at all
        {"\x82\xa0", "\x88\x9f", "\x82\xa0", "\x82\xa0\x81\x41\x88\x9f"},
        // まっち: the small っ joins the one before
        {"\x82\xdc\x82\xc1\x82\xbf", "", "\x82\xdc\x82\xc1\x81\x41\x82\xbf", "\x82\xdc\x81\x41"},
    };
    for (const Case& c : cases) {
        char spelled[16], stutter[16];
        SpellGivenName(c.Kana.c_str(), spelled, sizeof spelled);
        StutterGivenName(c.Kana.c_str(), c.Kanji.c_str(), stutter, sizeof stutter);
        EXPECT_EQ(std::string(spelled), c.Spelled) << c.Kana;
        EXPECT_EQ(std::string(stutter), c.Stutter) << c.Kana;
    }
    // Four kana and three separators: 14 bytes, within the 15 a field holds.
    char spelled[16];
    SpellGivenName("\x82\xa0\x82\xa2\x82\xa4\x82\xa6", spelled, sizeof spelled);
    EXPECT_EQ(std::string(spelled), "\x82\xa0\x81\x41\x82\xa2\x81\x41\x82\xa4\x81\x41\x82\xa6");
}
