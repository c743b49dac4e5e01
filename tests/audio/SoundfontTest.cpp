// SPDX-License-Identifier: GPL-3.0-or-later
// Where the MIDI music's soundfont comes from: the first that is found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/MediaPlayer.h"
#include "tests/support/TestSupport.h"

using testsupport::TempDir;
using testsupport::WriteFile;

TEST(Soundfont, TheFirstPlaceThatHasOneWins) {
    TempDir d;
    for (const char* f : {"given.sf2", "env.sf2", "sdl.sf3", "system.sf2"}) WriteFile(d / f, "x");
    ASSERT_EQ(::mkdir((d / "game").c_str(), 0700), 0);
    WriteFile(d / "game/Music.SF3", "x");
    WriteFile(d / "game/readme.txt", "x");
    SoundfontSearch all;
    all.CommandLine = d / "given.sf2";
    all.Environment = d / "env.sf2";
    all.GameFolder = d / "game/";
    all.SdlSoundfonts = d / "missing.sf2" + ";" + d / "sdl.sf3";
    all.SystemFiles = {d / "missing.sf2", d / "system.sf2"};
    // Each place taken away in turn leaves the next one.
    SoundfontSearch s = all;
    std::string looked, refused;
    EXPECT_EQ(FindSoundfont(s, looked, refused), d / "given.sf2");
    s.CommandLine.clear();
    EXPECT_EQ(FindSoundfont(s, looked, refused), d / "env.sf2");
    s.Environment.clear();
    EXPECT_EQ(FindSoundfont(s, looked, refused), d / "game/Music.SF3");
    s.GameFolder = d / "nowhere/";
    EXPECT_EQ(FindSoundfont(s, looked, refused), d / "sdl.sf3");
    s.SdlSoundfonts.clear();
    EXPECT_EQ(FindSoundfont(s, looked, refused), d / "system.sf2");
    EXPECT_EQ(refused, "");
    // None: the places it looked at, in order, for the message.
    s.SystemFiles = {d / "missing.sf2"};
    EXPECT_EQ(FindSoundfont(s, looked, refused), "");
    EXPECT_EQ(looked, d / "nowhere/*.sf2|*.sf3, " + d / "missing.sf2");
    EXPECT_EQ(refused, "");
    // A folder of that name is no soundfont.
    ASSERT_EQ(::mkdir((d / "folder.sf2").c_str(), 0700), 0);
    s.SystemFiles = {d / "folder.sf2"};
    EXPECT_EQ(FindSoundfont(s, looked, refused), "");
}

// A soundfont the player names that cannot be used is said, and no other
// is taken in its place.
TEST(Soundfont, ANamedSoundfontThatIsNoFileIsSaidNotReplaced) {
    TempDir d;
    WriteFile(d / "system.sf2", "x");
    ASSERT_EQ(::mkdir((d / "folder.sf2").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((d / "fifo.sf2").c_str(), 0600), 0);
    const struct {
        std::string Name;
        const char* Why;
    } cases[] = {{d / "missing.sf2", "there is no such file"},
                 {d / "folder.sf2", "it is a folder"},
                 {d / "fifo.sf2", "it is a FIFO"}};
    for (const auto& c : cases) {
        for (bool environment : {false, true}) {
            SoundfontSearch s;
            (environment ? s.Environment : s.CommandLine) = c.Name;
            s.SystemFiles = {d / "system.sf2"};
            std::string looked, refused;
            EXPECT_EQ(FindSoundfont(s, looked, refused), "") << c.Name;
            EXPECT_NE(refused.find(environment ? "KADOR_SOUNDFONT=" + c.Name : "--soundfont " + c.Name),
                      std::string::npos)
                << refused;
            EXPECT_NE(refused.find(c.Why), std::string::npos) << refused;
        }
    }
}
