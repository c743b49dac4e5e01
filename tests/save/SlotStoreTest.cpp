// SPDX-License-Identifier: GPL-3.0-or-later
// The slot store in-process, over a real interpreter: a slot written from a
// game's state, checked and loaded back into a fresh game, and the slots it
// refuses whole before anything of the game changes.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "save/SlotStore.h"
#include "tests/interp/InterpFixture.h"
#include "tests/support/SlotBytes.h"

using namespace testsupport;

namespace {

const std::string kLine = "\x82\xa0\x82\xa2\x82\xa4";  // "あいう"

const std::vector<std::string> kScript = {
    "#int score = 3",          // 0
    "#init",                   // 1
    "#menu walk",              // 2
    "#item \"\x82\xa0\"",      // 3
    kLine,                     // 4
    "%",                       // 5
    "#endmenu",                // 6
    kLine,                     // 7
    "%",                       // 8
    "#END",                    // 9
};

std::int32_t LineStart(std::size_t k) { return testsupport::LineStart(kScript, k); }

// What the window keeps in a slot besides the interpreter's block.
struct WindowState {
    THeroNames Names{};
    TMyGraphic Pictures[kSlotPictureCount];
    std::uint8_t MusicState = 0;
    char MusicName[kSlotMusicNameSize] = {};

    SlotGame Game() {
        SlotGame game{Names, {}, MusicState, MusicName};
        for (int i = 0; i < kSlotPictureCount; ++i) game.Pictures[i] = &Pictures[i];
        return game;
    }
    std::string Layers() const {
        std::string all;
        for (const TMyGraphic& p : Pictures) {
            std::uint8_t record[BGraphic::LayerRecordSize];
            p.WriteLayers(record);
            all.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        return all;
    }
    // Everything a load could change, as bytes.
    std::string Snapshot() const {
        std::string s(reinterpret_cast<const char*>(&Names), sizeof Names);
        s += Layers();
        s += static_cast<char>(MusicState);
        s.append(MusicName, sizeof MusicName);
        for (const TMyGraphic& p : Pictures) s += p.NeedsRebuild ? '1' : '0';
        return s;
    }
};

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

struct SlotStoreTest : InterpFixture {
    void SetUp() override {
        InterpFixture::SetUp();
        ASSERT_TRUE(Load(kScript));
    }

    std::string Slot(int n) { return ReadFile(SlotFileName(Folder().c_str(), n)); }

    // A game in the middle of its story: in the menu's branch, called from
    // elsewhere, with names, pictures and a paused piece of music.
    void PlayAWhile(WindowState& w) {
        SetDefaultNames(w.Names);
        std::strcpy(w.Names.FamilyNameKanji, "\x8e\x52\x93\x63");  // "山田"
        w.Pictures[0].SetLayer(0, "bg1.gsa", 0, 0);
        w.Pictures[2].SetLayer(2, "girl.gsa", 10, 20);
        w.MusicState = 3;
        std::strcpy(w.MusicName, "ref.mid");
        S->PageStartPos = LineStart(4);
        S->Menus[0].PickCount[1] = 2;
        S->LastMenuIndex = 0;
        S->CallDepth = 1;
        S->ReturnPositions[0] = LineStart(7);
        S->ReturnMenus[0] = 0;
        ASSERT_TRUE(S->SetVariable("score", 9));
    }

    // The interpreter's state a load could change, as bytes.
    std::string Interpreter() const {
        std::string s(reinterpret_cast<const char*>(S->Variables), sizeof S->Variables);
        for (std::int32_t v : {S->PendingSeek, S->VariableCount, S->CallDepth, S->MenuCount, S->CaseLevel, S->IfDepth,
                               S->LastMenuIndex, S->CurrentMenuIndex, S->ReturnPositions[0]})
            AppendLE32(s, v);
        s.append(reinterpret_cast<const char*>(S->Menus[0].PickCount), sizeof S->Menus[0].PickCount);
        return s;
    }
};

}  // namespace

TEST_F(SlotStoreTest, AWrittenSlotIsCheckedAndLoadsBackIntoAFreshGame) {
    WindowState saved;
    PlayAWhile(saved);
    const std::time_t when = LocalTime(2001, 3, 5, 9, 4, 2);
    ASSERT_TRUE(SaveSlotFile(Folder().c_str(), 7, saved.Game(), SlotBlockOf<Scenario>(*S), when));
    const std::string slot = Slot(7);
    ASSERT_EQ(slot.size(), 1325u + 88 * 1 + 16 * 1 + 44 * static_cast<std::size_t>(S->VariableCount));
    EXPECT_EQ(slot.substr(0, 12), "010305090402");
    EXPECT_EQ(slot.substr(12, 96), std::string(reinterpret_cast<const char*>(&saved.Names), 96));
    EXPECT_EQ(slot.substr(108, 5 * 208), saved.Layers());
    EXPECT_EQ(slot[1148], 3);
    EXPECT_EQ(std::string(slot.c_str() + 1149), "ref.mid");
    EXPECT_EQ(ReadLE32(slot, 1163), LineStart(4));
    SlotHeader header;
    EXPECT_TRUE(CheckSlot(Data(slot), slot.size(), SlotBlockOf<Scenario>(*S), header));

    // A fresh run of the same game, with other music playing.
    NewScenario();
    ASSERT_TRUE(Load(kScript));
    WindowState loaded;
    SetDefaultNames(loaded.Names);
    loaded.MusicState = 2;
    std::strcpy(loaded.MusicName, "other.mid");
    SlotGame game = loaded.Game();
    SlotBlockOf<Scenario> block(*S);
    std::uint8_t savedMusicState = 0;
    ASSERT_TRUE(LoadSlotFile(Folder().c_str(), 7, game, block, savedMusicState));
    EXPECT_EQ(std::memcmp(&loaded.Names, &saved.Names, sizeof saved.Names), 0);
    EXPECT_EQ(loaded.Layers(), saved.Layers());
    for (const TMyGraphic& p : loaded.Pictures) EXPECT_TRUE(p.NeedsRebuild);
    EXPECT_STREQ(loaded.MusicName, "ref.mid");
    EXPECT_EQ(savedMusicState, 3);
    EXPECT_EQ(loaded.MusicState, 2);  // what plays is the caller's to stop
    EXPECT_EQ(S->PendingSeek, LineStart(4));
    EXPECT_EQ(S->CurrentMenuIndex, 0);
    EXPECT_EQ(S->Menus[0].PickCount[1], 2);
    EXPECT_EQ(S->CallDepth, 1);
    EXPECT_EQ(S->ReturnPositions[0], LineStart(7));
    EXPECT_EQ(Var("score"), 9);

    // Saved again at the same moment, the loaded game is the same slot.
    S->PageStartPos = S->PendingSeek;
    loaded.MusicState = savedMusicState;
    ASSERT_TRUE(SaveSlotFile(Folder().c_str(), 8, loaded.Game(), SlotBlockOf<Scenario>(*S), when));
    EXPECT_EQ(Slot(8), slot);
}

// A slot that is not exactly as long as its counts say is refused whole,
// with the load message, and nothing of the running game changes.
TEST_F(SlotStoreTest, ASlotCutShortOrRunningOnIsRefusedBeforeAnythingChanges) {
    {
        WindowState saved;
        PlayAWhile(saved);
        ASSERT_TRUE(SaveSlotFile(Folder().c_str(), 1, saved.Game(), SlotBlockOf<Scenario>(*S)));
    }
    const std::string good = Slot(1);
    std::string extraVariable;
    AppendField(extraVariable, "extra", 40);
    AppendLE32(extraVariable, 5);
    struct Case {
        const char* What;
        std::string Bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut inside the header", good.substr(0, 1000)},
        {"only the header", good.substr(0, kSlotHeaderSize)},
        {"a byte short", good.substr(0, good.size() - 1)},
        {"short of its last variable", good.substr(0, good.size() - 44)},
        {"a byte left over", good + '\0'},
        {"a whole variable left over", good + extraVariable},
    };

    NewScenario();
    ASSERT_TRUE(Load(kScript));
    WindowState running;
    SetDefaultNames(running.Names);
    running.Pictures[1].SetLayer(0, "bg2.gsa", 0, 0);
    running.Pictures[1].NeedsRebuild = false;
    running.MusicState = 2;
    std::strcpy(running.MusicName, "other.mid");
    ASSERT_TRUE(S->SetVariable("score", 4));
    const std::string window = running.Snapshot();
    const std::string interpreter = Interpreter();
    SlotGame game = running.Game();
    SlotBlockOf<Scenario> block(*S);
    for (const Case& c : cases) {
        SlotHeader header;
        EXPECT_FALSE(CheckSlot(Data(c.Bytes), c.Bytes.size(), block, header)) << c.What;
        WriteFile(SlotFileName(Folder().c_str(), 2), c.Bytes);
        std::uint8_t savedMusicState = 99;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadSlotFile(Folder().c_str(), 2, game, block, savedMusicState)) << c.What;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "指定ファイルが読み込めません。\n") << c.What;
        EXPECT_EQ(savedMusicState, 99) << c.What;
        EXPECT_EQ(running.Snapshot(), window) << c.What;
        EXPECT_EQ(Interpreter(), interpreter) << c.What;
    }
    // The same slot, whole, loads.
    std::uint8_t savedMusicState = 0;
    EXPECT_TRUE(LoadSlotFile(Folder().c_str(), 1, game, block, savedMusicState));
    EXPECT_EQ(Var("score"), 9);
}

// The hero's names are shown by the message window, which stops the program
// at a half-width byte: a slot with a name it cannot show, in any of the six
// fields, is refused like any other malformed slot.
TEST_F(SlotStoreTest, ASlotWhoseNamesTheWindowCannotShowIsRefused) {
    struct Case {
        const char* What;
        std::string Name;
        bool Accepted;
    };
    const Case cases[] = {
        {"kanji", "\x8e\x52\x93\x63", true},
        {"empty", "", true},
        {"seven characters filling the field", "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab", true},
        {"bytes after the NUL as they lay in memory", std::string("\x91\xbe\0ab", 5), true},
        {"half-width letters", "ab", false},
        {"a half-width kana", "\xb1", false},
        {"a half-width letter after a kanji", "\x8e\x52" "a", false},
        {"a lead byte cut off by the NUL", "\x91\xbe\x98", false},
        {"a lone lead byte", "\x82", false},
    };
    SlotBlockOf<Scenario> block(*S);
    for (const Case& c : cases) {
        for (int field = 0; field < 6; ++field) {
            SlotBytes s;
            s.Names[field] = c.Name;
            const std::string bytes = s.Bytes();
            SlotHeader header;
            EXPECT_EQ(CheckSlot(Data(bytes), bytes.size(), block, header), c.Accepted) << c.What << ", field " << field;
        }
    }
}
