// SPDX-License-Identifier: GPL-3.0-or-later
// The slot file's header, its time stamp and caption, and the choice of the
// folder the program writes in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "save/SaveFolder.h"
#include "save/SlotFile.h"
#include "tests/support/SlotBytes.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

TEST(SlotFile, TheTimeStampIsTwoDigitsOfEachPartAndTheMenuShowsItsMinute) {
    struct Case {
        int Year, Month, Day, Hour, Minute, Second;
        const char* Stamp;
        const char* Caption;
    } cases[] = {
        {2001, 3, 5, 9, 4, 2, "010305090402", "01-03-05 09:04"},
        {1999, 12, 31, 23, 59, 59, "991231235959", "99-12-31 23:59"},
        {2000, 1, 1, 0, 0, 0, "000101000000", "00-01-01 00:00"},
        {2026, 12, 20, 18, 30, 7, "261220183007", "26-12-20 18:30"},
    };
    for (const Case& c : cases) {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so March 2001 goes in as 101 and 2.
        // The stamp keeps the last two digits of the year: 101 gives "01" and 126 gives "26".
        t.tm_year = c.Year - 1900;
        t.tm_mon = c.Month - 1;
        t.tm_mday = c.Day;
        t.tm_hour = c.Hour;
        t.tm_min = c.Minute;
        t.tm_sec = c.Second;
        char stamp[kSlotStampSize];
        FormatSlotTimestamp(t, stamp);
        // The stamp has no terminating NUL: its twelve digits fill the array, so the string is
        // built with an explicit length.
        EXPECT_EQ(std::string(stamp, sizeof stamp), c.Stamp);
        EXPECT_EQ(SlotCaption(stamp), c.Caption);
    }
}

TEST(SlotFile, TheHeaderLiesAsTheLayoutSays) {
    SlotBytes s;
    s.Stamp = "260102030405";
    // "abc" and "de" are accepted here because decoding only asks that a name end within its
    // field. Half-width letters are refused later, by CheckSlot.
    const char* names[6] = {"\x82\xbd\x82\xa9", "\x82\xbd", "\x8d\x82\x8b\xb4", "\x91\xbe", "abc", "de"};
    for (int i = 0; i < 6; ++i) s.Names[i] = names[i];
    s.Pictures[0].Layers[0] = {true, "bg1.gsa", 0, 0};
    s.Pictures[0].Layers[1] = {true, "girl.gsa", 221, -115};
    s.Pictures[0].Empty = 0;
    s.Pictures[4].Layers[8] = {false, "x", 3, 4};
    s.MusicState = 3;
    s.MusicName = "ref.mid";
    // Bytes() gives a whole slot. The header is its front part, and the interpreter's block
    // follows it.
    const std::string expected = s.Bytes().substr(0, kSlotHeaderSize);

    SlotHeader h;
    // Copied by length, since strcpy would write a thirteenth byte, the NUL, into the names behind
    // the stamp.
    std::memcpy(h.Timestamp, "260102030405", 12);
    // The names are addressed as one run of six 16-byte fields, so name i starts 16 * i bytes in;
    // this holds only while the struct has no gaps between them.
    char* fields = reinterpret_cast<char*>(&h.Names);
    for (int i = 0; i < 6; ++i) std::strcpy(fields + 16 * i, names[i]);
    // The layer block starts after the stamp and the names: 12 + 6 * 16 = 108. Its bytes are taken
    // from the expected slot, so this test settles where the block lies, not how a layer is
    // encoded.
    std::memcpy(h.Layers, expected.data() + 108, sizeof h.Layers);
    h.MusicState = 3;
    std::strcpy(h.MusicName, "ref.mid");
    std::vector<std::uint8_t> out;
    EncodeSlotHeader(h, out);
    ASSERT_EQ(out.size(), kSlotHeaderSize);
    EXPECT_EQ(std::string(out.begin(), out.end()), expected);

    SlotHeader back;
    ASSERT_TRUE(DecodeSlotHeader(out.data(), out.size(), back));
    // Comparing the raw structs also covers the bytes behind each NUL, which a comparison of
    // strings would miss.
    EXPECT_EQ(std::memcmp(&back, &h, sizeof h), 0);
}

// A name must end within its field, or the program would read past it;
// bytes after the NUL are kept as they lie.
TEST(SlotFile, AHeaderIsRefusedWhenShortOrANameRunsPastItsField) {
    // Passes on the header alone, less the last cut bytes. The min keeps resize from padding a
    // short slot with NULs up to full length.
    const auto decodes = [](const SlotBytes& s, std::size_t cut = 0) {
        std::string bytes = s.Bytes();
        bytes.resize(std::min(bytes.size(), kSlotHeaderSize) - cut);
        SlotHeader h;
        return DecodeSlotHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), h);
    };
    SlotBytes good;
    EXPECT_TRUE(decodes(good));
    EXPECT_FALSE(decodes(good, 1));
    SlotBytes heroName;
    // Sixteen letters fill the 16-byte field and leave no room for the NUL; fifteen is the longest
    // name that fits. The last of the six fields is used, so a check that stops early fails here.
    heroName.Names[5] = std::string(16, 'a');
    EXPECT_FALSE(decodes(heroName));
    SlotBytes layerName;
    layerName.Pictures[4].Layers[8].Name = std::string(14, 'b');
    EXPECT_FALSE(decodes(layerName));
    SlotBytes musicName;
    musicName.MusicName = std::string(14, 'c');
    EXPECT_FALSE(decodes(musicName));
    SlotBytes stray;
    // The length is given because a string made from the bare literal would end at the NUL and
    // lose the stray bytes: 2 letters, the NUL and 5 more make 8.
    stray.Names[0] = std::string("ab\0zzzzz", 8);
    stray.Pictures[1].Layers[3].Name = std::string("p.gsa\0qqqq", 10);
    stray.MusicName = std::string("m.mid\0rr", 8);
    EXPECT_TRUE(decodes(stray));
}

TEST(SlotFile, TheTimeStampIsReadInAnyLetterCase) {
    TempDir dir;
    const std::string folder = dir.Path() + "/";
    // Only the first twelve bytes are the stamp; "rest" must not reach the caption.
    WriteFile(dir / "kador2.USR", "010305090402rest");
    // A file shorter than a stamp is still read: its 4 bytes are followed by 8 blanks.
    WriteFile(dir / "KADOR3.usr", "0103");
    char stamp[kSlotStampSize];
    ASSERT_TRUE(ReadSlotTimestamp(folder.c_str(), 2, stamp));
    EXPECT_EQ(SlotCaption(stamp), "01-03-05 09:04");
    ASSERT_TRUE(ReadSlotTimestamp(folder.c_str(), 3, stamp));
    EXPECT_EQ(std::string(stamp, 12), "0103        ");
    EXPECT_FALSE(ReadSlotTimestamp(folder.c_str(), 1, stamp));
    // The name is put directly behind the folder, so the folder must bring its own trailing slash.
    // The number is not padded.
    EXPECT_EQ(SlotFileName("/g/", 17), "/g/KADOR17.usr");
}

TEST(SaveFolder, TheProgramsOwnFilesAreKnownByName) {
    for (const char* yes : {"KADOR1.usr", "kador20.USR", "Kador7.Usr", "usr0.dat", "PROF.DAT", "KADORQ.usr", "read.dat"})
        EXPECT_TRUE(IsSaveFileName(yes)) << yes;
    // Slot numbers run from 1 to 20 without a leading zero, and the whole name must match, so a
    // further ending is refused. The very long number must not wrap round into the valid range.
    for (const char* no : {"KADOR0.usr", "KADOR21.usr", "KADOR01.usr", "KADOR1.usr.tmp", "KADOR.usr", "KADORQQ.usr", "maincon.scs",
                           "KADOR1000000000000000001.usr"})
        EXPECT_FALSE(IsSaveFileName(no)) << no;
}

TEST(SaveFolder, AWritableGameFolderIsUsedAndSaveDirIsCreatedPrivate) {
    TempDir dir;
    const std::string game = dir.Path() + "/";
    SaveFolderChoice c;
    std::string error;
    ASSERT_TRUE(ChooseSaveFolder(game, "", c, error)) << error;
    EXPECT_EQ(c.Folder, game);
    EXPECT_FALSE(c.Fallback);

    // Neither a nor a/b exists yet, so the parent has to be created too. The chosen folder comes
    // back with a slash added.
    ASSERT_TRUE(ChooseSaveFolder(game, dir / "a/b", c, error)) << error;
    EXPECT_EQ(c.Folder, dir / "a/b/");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    WriteFile(dir / "file", "x");
    EXPECT_FALSE(ChooseSaveFolder(game, dir / "file", c, error));
    EXPECT_NE(error.find("file"), std::string::npos);
}

TEST(SaveFolder, TheDataHomeFolderNamesTheGameFolderUnambiguously) {
    const std::string a = FallbackFolderName("/opt/games/Kador/");
    EXPECT_EQ(a.rfind("Kador-", 0), 0u) << a;
    // Eight characters follow "Kador-". They depend on the whole path, which keeps two game
    // folders of the same name apart, but not on a trailing slash.
    EXPECT_EQ(a.size(), 6u + 8);
    EXPECT_EQ(FallbackFolderName("/opt/games/Kador"), a);
    EXPECT_NE(FallbackFolderName("/media/cd/Kador/"), a);
}

// A game folder of the installation, or of another user, is not the player's
// own: it saves in the data home, whatever the folder's write bits say.
TEST(SaveFolder, AnInstalledOrForeignGameFolderSavesInTheDataHome) {
    TempDir dir;
    // Links in the temporary path are resolved first, because the folders and the reason are
    // compared as text below.
    const std::string root = std::filesystem::canonical(dir.Path()).string();
    // The program's folder is usr/games/, so its parent usr/ counts as the installation, and the
    // game under usr/share/ lies inside it.
    const std::string games = root + "/usr/games/", game = root + "/usr/share/kador/demo/";
    std::filesystem::create_directories(games);
    std::filesystem::create_directories(game);
    std::filesystem::create_directories(root + "/home");
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    SaveFolderChoice c;
    std::string error;
    ASSERT_TRUE(ChooseSaveFolder(game, "", c, error, games)) << error;
    EXPECT_TRUE(c.Fallback);
    EXPECT_EQ(c.Folder.rfind(root + "/data/kador/demo-", 0), 0u) << c.Folder;
    EXPECT_EQ(c.Reason, "is part of the installation in " + root + "/usr/");
    // A program folder that is no bin/ or games/ folder names no installation.
    ASSERT_TRUE(ChooseSaveFolder(game, "", c, error, root + "/usr/lib/")) << error;
    EXPECT_EQ(c.Folder, game);
    // Nor does one whose installation holds the home folder (~/bin).
    ::setenv("HOME", (root + "/usr/share").c_str(), 1);
    ASSERT_TRUE(ChooseSaveFolder(game, "", c, error, games)) << error;
    EXPECT_EQ(c.Folder, game);
    // A relative data home is ignored: the home folder's .local/share is used.
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", "data", 1);
    ASSERT_TRUE(ChooseSaveFolder(game, "", c, error, games)) << error;
    EXPECT_EQ(c.Folder.rfind(root + "/home/.local/share/kador/demo-", 0), 0u) << c.Folder;
    // Only root can give a folder away, so other users skip this part. Root could write there
    // anyway, which shows that the owner decides and not the access rights.
    if (::geteuid() == 0) {
        const std::string other = root + "/other/";
        std::filesystem::create_directories(other);
        ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
        // No program folder is passed, so the installation rule cannot be what causes the
        // fallback.
        ASSERT_TRUE(ChooseSaveFolder(other, "", c, error)) << error;
        EXPECT_TRUE(c.Fallback);
        EXPECT_EQ(c.Reason, "belongs to another user");
    }
}

TEST(SaveFolder, StaleTemporaryFilesOfTheSaveFilesAloneAreRemoved) {
    testsupport::TempDir d;
    // A temporary file's name is a save file's name in any letter case, a dot, and six letters or
    // digits.
    const char* stale[] = {"KADOR1.usr.Ab3xYz", "kador20.USR.000000", "usr0.dat.q1W2e3", "prof.dat.zzzzzz",
                           "KADORQ.usr.a1B2c3", "read.dat.Q9w8E7"};
    // Each name misses the pattern in one way: no ending, slot 21, not a save file, four
    // characters, a hyphen, seven characters.
    const char* kept[] = {"KADOR1.usr", "KADOR21.usr.Ab3xYz", "notes.txt.Ab3xYz", "usr0.dat.Ab3x", "usr0.dat.Ab-xYz",
                          "prof.dat.Ab3xYzz"};
    for (const char* name : stale) testsupport::WriteFile(d / name, "x");
    for (const char* name : kept) testsupport::WriteFile(d / name, "x");
    // A link and a folder of a temporary file's name are not the program's files.
    testsupport::WriteFile(d / "elsewhere", "x");
    // "linked" and "folder" have six letters each, so these names do fit the pattern and only the
    // kind of entry spares them.
    ASSERT_EQ(::symlink((d / "elsewhere").c_str(), (d / "KADOR2.usr.linked").c_str()), 0);
    ASSERT_EQ(::mkdir((d / "KADOR3.usr.folder").c_str(), 0700), 0);
    // The result counts the files removed; entries passed over do not add to it.
    EXPECT_EQ(RemoveStaleTemporaryFiles(d.Path()), static_cast<int>(std::size(stale)));
    for (const char* name : stale) EXPECT_FALSE(testsupport::Exists(d / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(testsupport::Exists(d / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(d / "KADOR2.usr.linked"));
    EXPECT_TRUE(testsupport::Exists(d / "KADOR3.usr.folder"));
    EXPECT_TRUE(testsupport::Exists(d / "elsewhere"));
    // A folder that does not exist counts as having nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaryFiles(d / "missing"), 0);
}
