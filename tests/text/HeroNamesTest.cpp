// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and replacing the default names in story text, byte by byte and
// cut on character boundaries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/DefaultNames.h"
#include "text/HeroNames.h"

TEST(FindText, ComparesBytesSoAMatchMayStartOnATrailByte) {
    // "ア" is 83 41 in Shift_JIS; its trail byte is the letter "A".
    EXPECT_EQ(FindText("\x83\x41" "B", "AB", 2), 1);
    EXPECT_EQ(FindText("abcabc", "ca", 2), 2);
    EXPECT_EQ(FindText("abc", "abcd", 4), -1);
    EXPECT_EQ(FindText("abc", "", 0), -1);
}

TEST(ReplaceText, ReplacesTheFirstOccurrenceOnly) {
    char text[128] = "taro and taro";
    EXPECT_EQ(ReplaceText(text, sizeof text, "taro", "jiro"), text);
    EXPECT_STREQ(text, "jiro and taro");
    EXPECT_EQ(ReplaceText(text, sizeof text, "saburo", "x"), nullptr);
    EXPECT_EQ(ReplaceText(text, sizeof text, "", "x"), nullptr);
    EXPECT_STREQ(text, "jiro and taro");
}

TEST(ReplaceText, NeverWritesPastTheBufferAndCutsOnACharacterBoundary) {
    char buffer[20];
    std::memset(buffer, '#', sizeof buffer);
    // 16 bytes of text in a 16-byte capacity would not leave room for the NUL.
    std::strcpy(buffer, "x\x91\xbe\x98\x59yyyy");  // x太郎yyyy
    const std::string name = "\x82\xa0\x82\xa0\x82\xa0\x82\xa0";  // ああああ
    ASSERT_NE(ReplaceText(buffer, 12, "\x91\xbe\x98\x59", name.c_str()), nullptr);
    EXPECT_EQ(std::strlen(buffer), 11u);  // x + ああああ + yy
    EXPECT_EQ(std::string(buffer, 11), "x" + name + "yy");
    EXPECT_EQ(buffer[12], '#');
    // A cut that would split a two-byte character drops the whole character.
    char odd[8] = "ab";
    ASSERT_NE(ReplaceText(odd, 5, "b", "\x82\xa0\x82\xa0"), nullptr);
    EXPECT_STREQ(odd, "a\x82\xa0");
}

TEST(HeroNames, EachCombinationOfDefaultNamesTakesTheReadersNames) {
    THeroNames names;
    std::snprintf(names.FamilyNameKana, 16, "%s", "FK");
    std::snprintf(names.GivenNameKana, 16, "%s", "GK");
    std::snprintf(names.FamilyNameKanji, 16, "%s", "FJ");
    std::snprintf(names.GivenNameKanji, 16, "%s", "GJ");
    std::snprintf(names.GivenNameSpelled, 16, "%s", "GS");
    std::snprintf(names.GivenNameStutter, 16, "%s", "GT");
    using namespace DefaultNames;
    const std::string kana = GivenNameKana, family = FamilyNameKanji, given = GivenNameKanji;
    struct Case {
        std::string Text, Expected;
    };
    const Case cases[] = {
        // The kana given name first, then one kanji given name.
        {kana + given + given, "GKGJ" + given},
        // The kanji family name, then a kanji given name, then the family name again.
        {family + given + family + given, "FJGJFJ" + given},
        // The stuttered name alone, its kanji part left as the name it is.
        {std::string(GivenNameStutter) + given, std::string("GT") + given},
        // Two kanji given names.
        {given + "x" + given + given, "GJxGJ" + given},
        // Otherwise the spelled-out name.
        {std::string(GivenNameSpelled) + GivenNameSpelled, std::string("GS") + GivenNameSpelled},
        {"no names", "no names"},
    };
    for (const Case& c : cases) {
        char text[128];
        std::snprintf(text, sizeof text, "%s", c.Text.c_str());
        SubstituteHeroNames(text, sizeof text, names);
        EXPECT_EQ(std::string(text), c.Expected) << c.Text;
    }
    THeroNames defaults;
    SetDefaultNames(defaults);
    EXPECT_STREQ(defaults.GivenNameKanji, GivenNameKanji);
    EXPECT_STREQ(defaults.GivenNameStutter, GivenNameStutter);
}
