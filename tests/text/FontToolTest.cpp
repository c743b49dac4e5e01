// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool font: the glyph file built from IPAGothic, and the index lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/TestSupport.h"
#include "text/Glyphs.h"

using namespace testsupport;

namespace {

// Runs the real kador-tool as a child process and checks what its font command leaves behind: exit
// status, output text and the bytes of the glyph file. The build test reads the finished file back
// pixel by pixel through Pixel, while the other tests need only the exit codes, the printed text
// and whether an output file exists.
const char kFont[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// A record is two 200-byte planes of 20 rows, 10 bytes a row, with the even x in the low nibble.
// Record 283, plane 1, (5, 2) is byte 113200 + 200 + 20 + 2 = 113422, high nibble.
int Pixel(const std::string& file, int record, int plane, int x, int y) {
    const auto at = static_cast<std::size_t>(record * 400 + plane * 200 + 10 * y + x / 2);
    const auto b = static_cast<std::uint8_t>(file[at]);
    return (x & 1) ? b >> 4 : b & 15;
}

}  // namespace

TEST(FontTool, BuildsTheGlyphFileWithARimAroundEveryGlyph) {
    TempDir dir;
    RunResult r = RunTool({"font", "build", kFont, dir / "gothic2.dat"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const std::string file = ReadFile(dir / "gothic2.dat");
    // 7150 records of 400 bytes, so index 7149 is the last. This must stop the test on failure,
    // since Pixel indexes the string without a bounds check.
    ASSERT_EQ(file.size(), 2860000u);
    auto inked = [&](int g) {
        int n = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) n += Pixel(file, g, 1, x, y) > 0;
        return n;
    };
    // Blank means plane 0 at 15 and plane 1 at 0 throughout; a zeroed record would not pass.
    auto empty = [&](int g) {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (Pixel(file, g, 0, x, y) != 15 || Pixel(file, g, 1, x, y) != 0) return false;
        return true;
    };
    EXPECT_TRUE(empty(0));                           // ideographic space
    EXPECT_TRUE(empty(Glyphs::GlyphIndex(0x81, 0xAD)));  // a code without a character
    for (int g : {283, 377, 752, 3760, 7149}) {
        EXPECT_GT(inked(g), 10) << g;
        // Every inked pixel and its neighbours lie in the dark rim; the ink
        // stays clear of the 16-pixel choice rows' overlap.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Fainter ink, levels 1 to 7, is exempt from both checks below.
                if (Pixel(file, g, 1, x, y) < 8) continue;
                EXPECT_LT(y, 16) << g;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Without this, nx = 20 would read the first byte of the next row.
                        if (nx < 0 || ny < 0 || nx >= 20 || ny >= 20) continue;
                        ASSERT_LE(Pixel(file, g, 0, nx, ny), 12) << g << " " << nx << " " << ny;
                    }
            }
    }
    // Hiragana a and katakana a are different glyphs.
    EXPECT_NE(file.substr(283 * 400, 400), file.substr(377 * 400, 400));
}

TEST(FontTool, AMissingOrBrokenFontIsAClearError) {
    TempDir dir;
    RunResult r = RunTool({"font", "build", dir / "nofont.ttf", dir / "out.dat"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("nofont.ttf"), std::string::npos) << r.Err;
    EXPECT_FALSE(Exists(dir / "out.dat"));
    WriteFile(dir / "text.ttf", "not a font");
    r = RunTool({"font", "build", dir / "text.ttf", dir / "out.dat"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("text.ttf"), std::string::npos) << r.Err;
    EXPECT_FALSE(Exists(dir / "out.dat"));
    // A missing argument gives 2, apart from the 1 of a font that cannot be used.
    EXPECT_EQ(RunTool({"font", "build", kFont}).ExitCode, 2);
    EXPECT_EQ(RunTool({"font"}).ExitCode, 2);
}

TEST(FontTool, IndexPrintsTheGlyphIndexOfAHexCode) {
    RunResult r = RunTool({"font", "index", "82A0"});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "283\n");
    EXPECT_EQ(RunTool({"font", "index", "88", "9f"}).Out, "752\n");
    EXPECT_EQ(RunTool({"font", "index", "0xEAA4"}).Out, "7149\n");
    // A pair outside Shift_JIS has code 0, and the index formula still runs: 94 * -33 - 33 =
    // -3135.
    EXPECT_EQ(RunTool({"font", "index", "F040"}).Out, "-3135\n");
    EXPECT_EQ(RunTool({"font", "index", "82"}).ExitCode, 1);
    // One code a line from standard input; a bad line is reported and skipped.
    r = testsupport::Run("/bin/sh", {"-c", "printf '8140\\r\\n\\n9 8 9 F\\nzz\\n8341\\n' | \"$0\" font index", KadorTool()});
    EXPECT_EQ(r.ExitCode, 1);
    // The carriage return and the empty line add no output, and the spaced digits join to 989F,
    // giving 3760. The line after the bad one is still answered, though the exit status is 1.
    EXPECT_EQ(r.Out, "0\n3760\n377\n");
    EXPECT_NE(r.Err.find("zz"), std::string::npos);
}
