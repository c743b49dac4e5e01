// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of reference frames itself: a mismatch must fail and say
// where, a missing reference must fail, and the update path must write.
#include <gtest/gtest.h>

#include <string>

#include "tests/golden/Golden.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// Runs MatchesReferenceIn on small even grey frames, with temporary folders for references and
// output, so the real references are not touched. The update flag is passed in directly and the
// environment plays no part. One test goes from a match through each kind of mismatch, checking
// the message and the pictures left; the other writes, compares and rewrites a reference.
golden::Frame Grey(int w, int h, std::uint8_t level) {
    return golden::Frame{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w * h * 3), level)};
}

}  // namespace

// The steps share one reference, f.png, written first. The later 4 x 8 frame has the same 96 bytes
// as this 8 x 4 one, so only the comparison of dimensions can tell them apart.
TEST(Golden, AMismatchNamesItsPixelsAndLeavesTheFrameAndItsDifferences) {
    TempDir refs, out;
    const golden::Frame want = Grey(8, 4, 10);
    ASSERT_TRUE(golden::WriteFrame(refs / "f.png", want));
    EXPECT_TRUE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "f", want, false));
    EXPECT_FALSE(Exists(out / "f.png"));

    golden::Frame got = want;
    // Sets the green byte alone: for x = 5 that is (16 + 5) * 3 + 1 = 64. As 200 is c8 in hex, the
    // pixel reads #0ac80a in the message.
    for (int x : {5, 6}) got.Rgb[static_cast<std::size_t>((2 * 8 + x) * 3 + 1)] = 200;  // (5, 2) and (6, 2)
    const ::testing::AssertionResult r = golden::MatchesReferenceIn(refs.Path(), out.Path(), "f", got, false);
    ASSERT_FALSE(r);
    const std::string message = r.message();
    EXPECT_NE(message.find("2 of 32 pixels differ"), std::string::npos) << message;
    EXPECT_NE(message.find("the first at (5, 2): #0ac80a instead of #0a0a0a"), std::string::npos) << message;
    EXPECT_NE(message.find(out / "f.png"), std::string::npos) << message;
    EXPECT_NE(message.find(out / "f-diff.png"), std::string::npos) << message;
    const golden::Frame made = golden::ReadFrame(out / "f.png"), diff = golden::ReadFrame(out / "f-diff.png");
    EXPECT_EQ(made.Rgb, got.Rgb);
    ASSERT_EQ(diff.Rgb.size(), got.Rgb.size());
    int magenta = 0;
    // Pixels that agree are drawn as grey 34 here, so just the two changed ones can count.
    for (std::size_t i = 0; i < diff.Rgb.size(); i += 3)
        magenta += diff.Rgb[i] == 255 && diff.Rgb[i + 1] == 0 && diff.Rgb[i + 2] == 255;
    EXPECT_EQ(magenta, 2);

    // A frame of another size, and one with no reference at all.
    EXPECT_FALSE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "f", Grey(4, 8, 10), false));
    const ::testing::AssertionResult missing =
        golden::MatchesReferenceIn(refs.Path(), out.Path(), "none", want, false);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("KADOR_UPDATE_GOLDEN=1"), std::string::npos);
    // Rejected for its size before the reference is read.
    EXPECT_FALSE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "f", golden::Frame{}, false));
}

// Covers both cases of a write: no reference yet, and one that differs. Each is followed by a
// plain comparison, which passes only if the file now holds the new frame.
TEST(Golden, UpdatingWritesTheReferenceThatThenMatches) {
    TempDir refs, out;
    const golden::Frame frame = Grey(3, 3, 77);
    EXPECT_TRUE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "new", frame, true));
    EXPECT_EQ(golden::ReadFrame(refs / "new.png").Rgb, frame.Rgb);
    EXPECT_TRUE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "new", frame, false));
    // A single grey level apart is enough to count as changed, as the comparison has no tolerance.
    const golden::Frame changed = Grey(3, 3, 78);
    EXPECT_TRUE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "new", changed, true));
    EXPECT_TRUE(golden::MatchesReferenceIn(refs.Path(), out.Path(), "new", changed, false));
}
