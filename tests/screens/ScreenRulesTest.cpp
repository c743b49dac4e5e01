// SPDX-License-Identifier: GPL-3.0-or-later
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

// ---- The extras and the fixed scenes ----------------------------------------------------

#include "platform/Bitmap.h"
#include "screens/Extras.h"
#include "screens/Scenes.h"
#include "tests/support/TestSupport.h"

namespace {

void Picture(TBitmap& b, int w, int h) {
    b.SetPixelFormat(TPixelFormat::pf24bit);
    b.SetSize(w, h);
}

}  // namespace

TEST(Scenes, GcdIsTheGreatestCommonDivisor) {
    EXPECT_EQ(Gcd(16, 640), 16);
    EXPECT_EQ(Gcd(12, 480), 12);
    EXPECT_EQ(Gcd(636, 640), 4);
    EXPECT_EQ(Gcd(7, 5), 1);
    EXPECT_EQ(Gcd(9, 9), 9);
}

// 16 x 12 onto 640 x 480: each source pixel 40 times across, the first 39
// columns from source column 0, the last column and row left as they were.
TEST(Scenes, ScaleCopyReplicatesPixelsAndLeavesTheLastColumnAndRow) {
    TBitmap src, dst;
    Picture(src, 32, 32);
    Picture(dst, 640, 480);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint8_t* p = src.ScanLine(y) + 3 * x;
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 200;
        }
    for (int y = 0; y < 480; ++y) std::memset(dst.ScanLine(y), 7, 640 * 3);
    ScaleCopy(TRect{8, 10, 24, 22}, src, dst, TRect{0, 0, 640, 480});
    const auto at = [&](int x, int y) { return dst.ScanLine(y) + 3 * x; };
    EXPECT_EQ(at(0, 0)[0], 8);
    EXPECT_EQ(at(38, 0)[0], 8);
    EXPECT_EQ(at(39, 0)[0], 9);
    EXPECT_EQ(at(638, 0)[0], 8 + 15);
    EXPECT_EQ(at(639, 0)[0], 7);  // unwritten
    EXPECT_EQ(at(0, 0)[1], 10);
    EXPECT_EQ(at(0, 39)[1], 11);
    EXPECT_EQ(at(0, 478)[1], 10 + 11);
    EXPECT_EQ(at(5, 479)[0], 7);  // unwritten
    EXPECT_EQ(at(5, 479)[2], 7);
    // Rectangles reaching past the pictures copy only what lies inside.
    ScaleCopy(TRect{-10, -10, 40, 40}, src, dst, TRect{600, 450, 700, 550});
}

TEST(Scenes, TextBlocksRunFromInkAfterABlankLineToTheNextBlankLine) {
    TBitmap credits;
    Picture(credits, 400, 480);
    const auto ink = [&](int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x) credits.ScanLine(y)[3 * x] = 255;
    };
    ink(0, 10, 20);   // block 1: lines 0-1 (one block: no blank line between)
    ink(1, 5, 40);
    ink(3, 0, 0);     // block 2: line 3, after one blank line
    ink(3, 350, 399); // beyond column 319: not ink
    ink(10, 100, 319);
    ink(479, 1, 1);   // touches the bottom line: never closed, dropped
    TRect blocks[kMaxTextBlocks];
    ASSERT_EQ(FindTextBlocks(credits, blocks, kMaxTextBlocks), 3);
    EXPECT_EQ(blocks[0], (TRect{0, 0, 41, 3}));
    EXPECT_EQ(blocks[1], (TRect{0, 3, 1, 5}));
    EXPECT_EQ(blocks[2], (TRect{0, 10, 320, 12}));

    // Beyond 30 blocks the table is full.
    TBitmap many;
    Picture(many, 320, 480);
    for (int y = 0; y < 470; y += 2) many.ScanLine(y)[0] = 1;
    EXPECT_EQ(FindTextBlocks(many, blocks, kMaxTextBlocks), kMaxTextBlocks);
}

TEST(Extras, TheGalleryAndMusicRoomButtonsLieWhereTheirPicturesShowThem) {
    const ButtonRect first = GalleryRect(0), last = GalleryRect(19), extras = GalleryRect(23);
    EXPECT_EQ((std::array{first.Left, first.Top, first.Right, first.Bottom}), (std::array{100, 133, 180, 193}));
    EXPECT_EQ((std::array{last.Left, last.Top, last.Right, last.Bottom}), (std::array{460, 328, 540, 388}));
    EXPECT_EQ((std::array{extras.Left, extras.Top, extras.Right, extras.Bottom}), (std::array{460, 73, 550, 127}));
    const ButtonRect t = ThumbnailRect(128);  // set 0's last: row 16, column 0
    EXPECT_EQ((std::array{t.Left, t.Top, t.Right, t.Bottom}), (std::array{0, 960, 80, 1020}));
    EXPECT_EQ(kMusicRoomPages[0].Tracks + 3, 13);
    EXPECT_EQ(kMusicRoomPages[1].Tracks + 3, 12);
    EXPECT_EQ(kMusicRoomPages[1].FirstRow, 10);
    EXPECT_EQ(kMusicRoomPages[0].Codes[0], kMusicRoomPage2);
    EXPECT_EQ(kMusicRoomPages[1].Codes[0], kMusicRoomPage1);
}

TEST(Extras, AGameFolderMayGiveItsOwnTables) {
    testsupport::TempDir dir;
    const std::string folder = dir.Path() + "/";
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "back" + std::to_string(i) + ".gsa\r\n";
    testsupport::WriteFile(dir / "STAFFROLL.TXT", text);
    const std::vector<std::string> backs = StaffRollBackgrounds(folder.c_str());
    ASSERT_EQ(backs.size(), 9u);
    EXPECT_EQ(backs[0], "back1.gsa");
    EXPECT_EQ(backs[8], "back9.gsa");
    // A list of the wrong length is not used.
    testsupport::WriteFile(dir / "gallery1.txt", "a.gsa\nb.gsa\n");
    const std::vector<std::string> set0 = GalleryTable(folder.c_str(), 0);
    ASSERT_EQ(set0.size(), 129u);
    EXPECT_EQ(set0[0], "bg1.gsa");
    EXPECT_EQ(GalleryTable(folder.c_str(), 1).size(), 101u);
    EXPECT_EQ(StaffRollBackgrounds("/nonexistent/")[0], "rouka.gsa");
}
