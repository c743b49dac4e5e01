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
    std::string looked;
    EXPECT_EQ(FindSoundfont(s, looked), d / "given.sf2");
    s.CommandLine = d / "missing.sf2";  // a named file that is not there: the search goes on
    EXPECT_EQ(FindSoundfont(s, looked), d / "env.sf2");
    s.Environment.clear();
    EXPECT_EQ(FindSoundfont(s, looked), d / "game/Music.SF3");
    s.GameFolder = d / "nowhere/";
    EXPECT_EQ(FindSoundfont(s, looked), d / "sdl.sf3");
    s.SdlSoundfonts.clear();
    EXPECT_EQ(FindSoundfont(s, looked), d / "system.sf2");
    // None: the places it looked at, in order, for the message.
    s.SystemFiles = {d / "missing.sf2"};
    EXPECT_EQ(FindSoundfont(s, looked), "");
    EXPECT_EQ(looked, "--soundfont " + d / "missing.sf2" + ", " + d / "nowhere/*.sf2|*.sf3" + ", " + d / "missing.sf2");
    // A folder of that name is no soundfont.
    ASSERT_EQ(::mkdir((d / "folder.sf2").c_str(), 0700), 0);
    s.SystemFiles = {d / "folder.sf2"};
    EXPECT_EQ(FindSoundfont(s, looked), "");
}
