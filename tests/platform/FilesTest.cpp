#include <gtest/gtest.h>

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
