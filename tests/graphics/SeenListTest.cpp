// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery's seen list and its file "prof.dat".
#include <gtest/gtest.h>

#include <string>

#include "graphics/BGraphic.h"
#include "tests/graphics/PictureFixtures.h"

using namespace fixtures;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// SeenKey rewrites the buffer it is given, so a string literal cannot be passed directly. The
// rewritten copy is the result here, and the returned number is dropped.
std::string Normalised(const char* name) {
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", name);
    BGraphic::SeenKey(copy);
    return copy;
}

// The number SeenKey returns, taken from a scratch copy so that the caller's name stays as it was.
std::uint32_t Key(const char* name) {
    char copy[64];
    std::snprintf(copy, sizeof copy, "%s", name);
    return BGraphic::SeenKey(copy);
}

}  // namespace

TEST(SeenKey, NormalisesNamesAndIsTheSameForTheSamePicture) {
    EXPECT_EQ(Normalised("park.gsa"), "PARK");
    EXPECT_EQ(Normalised("DIR\\PARK.GSA"), "PARK");
    EXPECT_EQ(Normalised("a\\b\\Park"), "PARK");
    EXPECT_EQ(Normalised("event/park.gsa"), "PARK");
    // Cutting at the first dot leaves "old", with no separator after it to strip, so the folder's
    // name becomes the key.
    EXPECT_EQ(Normalised("old.dir\\park.gsa"), "OLD");  // the dot comes first
    EXPECT_EQ(Key("park.gsa"), Key("DIR\\PARK.GSA"));
    EXPECT_NE(Key("park.gsa"), Key("park2.gsa"));
    EXPECT_EQ(Key("park.gsa"), Key("PARK"));
}

TEST(SeenList, MarksListedPicturesOnceWhateverTheirSpelling) {
    PictureFolder folder;
    WriteFile(folder.Path("prof.dat"), "5\r\npark 0\r\nschool 0\r\nBijutu 0\r\nroom 0\r\nsea 0\r\n");
    BGraphic::LoadSeenList();
    ASSERT_EQ(BGraphic::SeenCount, 5);
    EXPECT_FALSE(BGraphic::IsSeen("park.gsa"));

    // The result tells whether the entry was marked before this call, so a first marking gives
    // false.
    EXPECT_FALSE(BGraphic::MarkSeen("park.gsa"));
    // The mark is the picture's key itself, and 0 stands for not seen yet.
    EXPECT_EQ(BGraphic::SeenTable[0].Mark, Key("park"));
    EXPECT_TRUE(BGraphic::MarkSeen("Graphics\\PARK.GSA"));  // the same entry, already marked
    EXPECT_TRUE(BGraphic::IsSeen("DIR\\Park.gsa"));
    // FindSeen looks a key up among the stored marks and returns the table index, so park is found
    // at 0 only once it is marked.
    EXPECT_EQ(BGraphic::FindSeen(Key("park")), 0);

    EXPECT_FALSE(BGraphic::MarkSeen("BIJUTU.GSA"));  // the table's name is in any case
    EXPECT_TRUE(BGraphic::IsSeen("bijutu.gsa"));

    // False is also the answer for an unlisted name, so it takes IsSeen to tell this from a first
    // marking.
    EXPECT_FALSE(BGraphic::MarkSeen("start01.sga"));  // not listed: nothing changes
    EXPECT_FALSE(BGraphic::IsSeen("start01.sga"));
    EXPECT_FALSE(BGraphic::IsSeen("room.gsa"));  // listed, mark 0
    EXPECT_EQ(BGraphic::FindSeen(12345), -1);

    ASSERT_TRUE(BGraphic::SaveSeenList());
    // Names go back in the table's own spelling and order. The lines end in LF although the file
    // was read with CRLF.
    EXPECT_EQ(ReadFile(folder.Path("prof.dat")),
              "5\npark " + std::to_string(Key("park")) + "\nschool 0\nBijutu " + std::to_string(Key("bijutu")) +
                  "\nroom 0\nsea 0\n");

    // Read back, the marks are recognised.
    BGraphic::LoadSeenList();
    EXPECT_TRUE(BGraphic::IsSeen("park.gsa"));
    EXPECT_FALSE(BGraphic::IsSeen("school.gsa"));
}

TEST(SeenList, ALoadedPictureIsMarkedEvenWhenItsFileIsMissing) {
    PictureFolder folder;
    WriteFile(folder.Path("prof.dat"), "1\nlost 0\n");
    BGraphic::LoadSeenList();
    TMyGraphic g;
    testing::internal::CaptureStderr();
    // The mark is set by the load call itself, whether or not a picture results. What it prints to
    // stderr is captured and dropped.
    g.LoadFromFile("lost.gsa");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(BGraphic::IsSeen("lost.gsa"));
}

TEST(SeenList, FileLimitsAreKept) {
    PictureFolder folder;
    std::string text = "250\n";
    for (int i = 0; i < 250; ++i) text += "pic" + std::to_string(i) + " " + std::to_string(i) + "\n";
    WriteFile(folder.Path("prof.dat"), text);
    BGraphic::LoadSeenList();
    // The count in the file is 250, but the table stops at 200 entries, so index 199 is the last
    // one filled.
    EXPECT_EQ(BGraphic::SeenCount, 200);
    EXPECT_EQ(std::string(BGraphic::SeenTable[199].Name), "pic199");
    EXPECT_EQ(BGraphic::SeenTable[199].Mark, 199u);

    WriteFile(folder.Path("prof.dat"),
              "4\nabcdefghijklmnop 7\nnomark\n" + std::string(300, 'x') + " 5\nlast 4294967295\n");
    BGraphic::LoadSeenList();
    EXPECT_EQ(BGraphic::SeenCount, 4);
    EXPECT_EQ(std::string(BGraphic::SeenTable[0].Name), "abcdefghijk");  // 11 characters
    // The rest of the overlong name is consumed too, otherwise the mark after it would not be read
    // as 7.
    EXPECT_EQ(BGraphic::SeenTable[0].Mark, 7u);
    // The load before this one put "pic1" in this slot, so an empty name also shows that loading
    // clears old entries.
    EXPECT_EQ(BGraphic::SeenTable[1].Name[0], 0);  // did not parse: left as it was
    EXPECT_EQ(BGraphic::SeenTable[2].Name[0], 0);  // cut by the line buffer: no mark, no entry
    EXPECT_EQ(std::string(BGraphic::SeenTable[3].Name), "last");  // and its rest is no line of its own
    // The largest 32-bit unsigned value survives, so marks must not pass through a signed type.
    EXPECT_EQ(BGraphic::SeenTable[3].Mark, 4294967295u);

    WriteFile(folder.Path("prof.dat"), "-3\nx 1\n");
    BGraphic::LoadSeenList();
    // A negative count is taken as 0, and the entry line after it is ignored.
    EXPECT_EQ(BGraphic::SeenCount, 0);
}

TEST(SeenList, AMissingFileGivesAnEmptyListAndSavingWritesTheCount) {
    PictureFolder folder;
    BGraphic::LoadSeenList();
    // The list is static and outlives each test, so a load that finds no file must still reset the
    // count.
    EXPECT_EQ(BGraphic::SeenCount, 0);
    EXPECT_FALSE(BGraphic::MarkSeen("park.gsa"));
    EXPECT_FALSE(BGraphic::IsSeen("park.gsa"));
    ASSERT_TRUE(BGraphic::SaveSeenList());
    EXPECT_EQ(ReadFile(folder.Path("prof.dat")), "0\n");
}

TEST(SeenList, SavingReusesTheFilesOnDiskName) {
    PictureFolder folder;
    WriteFile(folder.Path("PROF.DAT"), "1\nsea 0\n");
    BGraphic::LoadSeenList();
    ASSERT_EQ(BGraphic::SeenCount, 1);
    BGraphic::MarkSeen("sea.gsa");
    ASSERT_TRUE(BGraphic::SaveSeenList());
    // A second file in lower case would leave two lists side by side. This check needs a
    // case-sensitive file system.
    EXPECT_FALSE(testsupport::Exists(folder.Path("prof.dat")));
    EXPECT_EQ(ReadFile(folder.Path("PROF.DAT")), "1\nsea " + std::to_string(Key("sea")) + "\n");
}
