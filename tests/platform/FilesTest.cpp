// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

using testsupport::TempDir;

TEST(Files, LookupIgnoresLetterCaseAndMapsBackslashes) {
    TempDir dir;
    testsupport::WriteFile(dir / "Graphics/Park.GSA", "x");
    const std::string want = dir / "Graphics/Park.GSA";
    EXPECT_EQ(ResolvePath((dir.Path() + "\\graphics\\park.gsa").c_str()), want);
    EXPECT_EQ(ResolvePath((dir / "GRAPHICS/park.gsa").c_str()), want);
    EXPECT_TRUE(FileExists((dir / "graphics\\PARK.gsa").c_str()));
    // A missing file keeps its own name in the folder that exists.
    EXPECT_EQ(ResolvePath((dir / "graphics/new.gsa").c_str()), dir / "Graphics/new.gsa");
}

TEST(Files, AtomicWriteReplacesAnExistingFileUnderItsOwnName) {
    TempDir dir;
    testsupport::WriteFile(dir / "KADOR7.USR", "old");
    ASSERT_TRUE(WriteFileAtomic((dir / "kador7.usr").c_str(), "new", 3));
    EXPECT_EQ(testsupport::ReadFile(dir / "KADOR7.USR"), "new");
    EXPECT_FALSE(testsupport::Exists(dir / "kador7.usr"));
    EXPECT_FALSE(WriteFileAtomic((dir / "no/such/folder/x").c_str(), "y", 1));
}

TEST(Files, AtomicWriteNeverWritesThroughALink) {
    TempDir dir, elsewhere;
    const std::string victim = elsewhere / "victim";
    testsupport::WriteFile(victim, "keep");
    struct Case {
        const char* Link;  // the name in the game folder that points at the victim
    };
    for (const Case c : {Case{"usr0.dat.tmp"}, Case{"usr0.dat"}}) {
        std::remove((dir / "usr0.dat").c_str());
        std::remove((dir / "usr0.dat.tmp").c_str());
        ASSERT_EQ(::symlink(victim.c_str(), (dir / c.Link).c_str()), 0);
        ASSERT_TRUE(WriteFileAtomic((dir / "usr0.dat").c_str(), "new", 3)) << c.Link;
        EXPECT_EQ(testsupport::ReadFile(victim), "keep") << c.Link;
        struct stat st;
        ASSERT_EQ(::lstat((dir / "usr0.dat").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.Link;
        EXPECT_EQ(testsupport::ReadFile(dir / "usr0.dat"), "new") << c.Link;
    }
    // Nothing but the target and the planted link is left in the folder.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

// A file made read-only is left as it is, as an open for writing would
// refuse it; the writer runs as an ordinary user (root may write anything).
TEST(Files, AtomicWriteLeavesAReadOnlyFileAlone) {
    TempDir dir;
    const std::string slot = dir / "KADOR1.usr";
    testsupport::WriteFile(slot, "old");
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(slot.c_str(), 0444), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const bool refused = !WriteFileAtomic(slot.c_str(), "new", 3);
        // The folder stays writable: another file is still written.
        const bool other = WriteFileAtomic((dir / "KADOR2.usr").c_str(), "two", 3);
        ::_exit(refused && other ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::ReadFile(slot), "old");
    EXPECT_EQ(testsupport::ReadFile(dir / "KADOR2.usr"), "two");
}

TEST(Encoding, ShiftJisRoundTrip) {
    const std::string sjis = "\x82\xbd\x82\xeb\x82\xa4";  // たろう
    EXPECT_EQ(SjisToUtf8(sjis), "たろう");
    EXPECT_EQ(Utf8ToSjis("たろう"), sjis);
    EXPECT_EQ(SjisToUtf8("\x82"), "?");  // a lone lead byte does not convert
}

TEST(Clock, VirtualSleepAdvancesTheTicksAtOnce) {
    Clock::UseVirtual(true);
    const std::uint32_t t0 = Clock::GetTickCount();
    Clock::Sleep(5000);
    Clock::Sleep(41);
    EXPECT_EQ(Clock::GetTickCount() - t0, 5041u);
    Clock::UseVirtual(false);
}
