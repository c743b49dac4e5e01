// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on small scripts packed by kador-tool, checked through
// the "usr0.dat" they leave and the statement trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using namespace testsupport;
using Lines = std::vector<std::string>;

namespace {

// The 25 values of a system flags file.
struct Flags {
    std::vector<std::int32_t> V;
    std::int32_t ClearInit() const { return V[0]; }
    std::int32_t ClearGame() const { return V[1]; }
    std::int32_t ClearEnd(std::size_t n) const { return V[5 + n]; }
    std::int32_t H(std::size_t n) const { return V[12 + n]; }
};

Flags ReadFlags(const std::string& path) {
    const std::string bytes = ReadFile(path);
    Flags f;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto b = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + k])); };
        f.V.push_back(static_cast<std::int32_t>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24)));
    }
    return f;
}

std::string FlagsFile(const std::vector<std::int32_t>& values) {
    std::string out;
    for (std::int32_t v : values)
        for (int k = 0; k < 4; ++k) out += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
    return out;
}

// Packs the lines into the folder's maincon.scs in the given form.
void Pack(const TempDir& dir, const Lines& lines, int form) {
    WriteFile(dir / "source.txt", ScriptText(lines));
    RunResult r = RunTool({"pack", "--form", std::to_string(form), dir / "source.txt", dir / "maincon.scs"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
}

RunResult Play(const TempDir& dir, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--fast"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(dir.Path());
    RunResult r = RunKador(args, "", 30000);
    EXPECT_FALSE(r.TimedOut);
    return r;
}

}  // namespace

TEST(Scripts, RunTheSameInEveryStorageForm) {
    const Lines lines = {
        "#init",
        "#int i",
        "#int sum",
        "#h1 = 1 + 2 * 3",
        "#h2 = 10 - 4 - 3",
        "#h3 = 1 + 2 = 3",
        "#h4 = 1 = 1 and 2 = 2",
        "#h5 = 3 or 4",
        "#h6 = (1 + 2) * 3",
        "#h7 = 0 - 7 / 2 + 4",
        "#h8 = 0 - 5",
        "  #  :loop    ; a label with blanks around",
        "#i = i + 1",
        "#sum = sum + i",
        "#if i < 10 goto loop",
        "#h9 = sum",
        "#mode on",
        "#h10 = 1",
        "#mode off",
        "#END",
    };
    for (int form = 0; form <= 2; ++form) {
        TempDir dir;
        Pack(dir, lines, form);
        RunResult r = Play(dir);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const Flags f = ReadFlags(dir / "usr0.dat");
        ASSERT_EQ(f.V.size(), 25u) << form;
        const std::int32_t expected[] = {7, 3, 1, 0, 7, 9, 1, 0, 55, 0, 0, 0};
        for (std::size_t n = 1; n <= 12; ++n) EXPECT_EQ(f.H(n), expected[n - 1]) << "form " << form << " h" << n;
        EXPECT_EQ(f.ClearInit(), 1) << form;  // the first run's speed test
        EXPECT_EQ(f.ClearGame(), 0) << form;
    }
}

TEST(Scripts, AnEndingReachedCompletesTheGame) {
    TempDir dir;
    Pack(dir, {"#init", "#clearend2 = 1", "#h12 = 4", "#END 3", "#h12 = 5"}, 0);
    ASSERT_EQ(Play(dir).ExitCode, 0);
    const Flags f = ReadFlags(dir / "usr0.dat");
    ASSERT_EQ(f.V.size(), 25u);
    EXPECT_EQ(f.ClearEnd(2), 1);
    EXPECT_EQ(f.ClearGame(), 1);
    EXPECT_EQ(f.H(12), 4);

    TempDir other;
    Pack(other, {"#init", "#game clear", "#restart"}, 1);
    ASSERT_EQ(Play(other).ExitCode, 0);
    EXPECT_EQ(ReadFlags(other / "usr0.dat").ClearGame(), 1);
}

TEST(Scripts, TheFlagsFileIsReadBackByInit) {
    TempDir dir;
    // clearinit 1, cleargame 0, speed test 777 ms, music source 3 (silenced
    // while skipping), window state 3, fast text 1, clearend5 1, h3 9.
    std::vector<std::int32_t> stored(25, 0);
    stored[0] = 1;
    stored[2] = 777;
    stored[3] = 3;
    stored[4] = 3;
    stored[5] = 1;
    stored[6 + 4] = 1;
    stored[13 + 2] = 9;
    stored[13 + 5] = -4;
    WriteFile(dir / "usr0.dat", FlagsFile(stored));
    Pack(dir, {"#init", "#h4 = h3 + 1", "#h7 = h6", "#END"}, 2);
    ASSERT_EQ(Play(dir).ExitCode, 0);
    const Flags f = ReadFlags(dir / "usr0.dat");
    ASSERT_EQ(f.V.size(), 25u);
    EXPECT_EQ(f.ClearInit(), 1);
    EXPECT_EQ(f.ClearGame(), 1);  // clearend5 is set
    EXPECT_EQ(f.V[2], 777);
    EXPECT_EQ(f.V[3], 2);  // a stored music source of 3 reads back as none
    EXPECT_EQ(f.V[4], 0);  // the stored window state is not used
    EXPECT_EQ(f.V[5], 1);
    EXPECT_EQ(f.ClearEnd(5), 1);
    EXPECT_EQ(f.H(3), 9);
    EXPECT_EQ(f.H(4), 10);
    EXPECT_EQ(f.H(6), 0);  // a negative value is stored as 0 in the variable
    EXPECT_EQ(f.H(7), 0);
}

TEST(Scripts, AShortFlagsFileReadsZeroForWhatItLacks) {
    TempDir dir;
    // 14 bytes: the music source has its two low bytes only.
    WriteFile(dir / "usr0.dat", FlagsFile({0, 1, 0, 0x01000002}).substr(0, 14));
    Pack(dir, {"#init", "#h1 = cleargame + 1", "#END"}, 0);
    ASSERT_EQ(Play(dir).ExitCode, 0);
    const Flags f = ReadFlags(dir / "usr0.dat");
    ASSERT_EQ(f.V.size(), 25u);
    EXPECT_EQ(f.ClearInit(), 1);  // 0 read: the speed test ran
    EXPECT_EQ(f.ClearGame(), 1);
    EXPECT_EQ(f.H(1), 2);
    EXPECT_EQ(f.V[3], 2);  // the missing high bytes read as 0
    for (std::size_t n = 2; n <= 12; ++n) EXPECT_EQ(f.H(n), 0);
}

TEST(Scripts, AScriptWithoutTheFlagsDeclaredWritesTheMissingValue) {
    TempDir dir;
    Pack(dir, {"#int x", "#END"}, 0);
    ASSERT_EQ(Play(dir).ExitCode, 0);
    const Flags f = ReadFlags(dir / "usr0.dat");
    ASSERT_EQ(f.V.size(), 25u);
    EXPECT_EQ(f.H(1), -99999);
    EXPECT_EQ(f.ClearEnd(1), -99999);
    EXPECT_EQ(f.ClearGame(), 1);
}

TEST(Scripts, AnEndMarkerEndsTheGameBeforeItStarts) {
    TempDir dir;
    Pack(dir, {"#init", "#h1 = 5", "#END"}, 2);
    // The records after the first two are replaced by an end marker.
    std::string bytes = ReadFile(dir / "maincon.scs");
    const std::size_t second = 2 + 2 + 5;
    const std::size_t third = second + 2 + 7;
    bytes = bytes.substr(0, third) + "\xff\xff" + bytes.substr(third);
    WriteFile(dir / "maincon.scs", bytes);
    const RunResult r = Play(dir, {"--trace", dir / "trace.txt"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    const Flags f = ReadFlags(dir / "usr0.dat");
    ASSERT_EQ(f.V.size(), 25u);
    EXPECT_EQ(f.H(1), 0);
    EXPECT_EQ(ReadFile(dir / "trace.txt"), "");
}

TEST(Scripts, TheFirstBytesDecideTheForm) {
    // Plain text beginning with "PE" is read as records: its first "length"
    // is an end marker.
    TempDir pe;
    WriteFile(pe / "maincon.scs", ScriptText({"PERSONS", "#init", "#h1 = 5", "#END"}));
    ASSERT_EQ(Play(pe).ExitCode, 0);
    EXPECT_EQ(ReadFlags(pe / "usr0.dat").H(1), -99999);

    // A plain script whose first byte is a blank is read as substituted:
    // no line decodes to a command.
    TempDir blank;
    WriteFile(blank / "maincon.scs", ScriptText({" #init", "#h1 = 5", "#END"}));
    Play(blank, {"--trace", blank / "trace.txt"});
    const std::string trace = ReadFile(blank / "trace.txt");
    EXPECT_EQ(trace.find(": #"), std::string::npos) << trace;
    if (Exists(blank / "usr0.dat")) {
        EXPECT_NE(ReadFlags(blank / "usr0.dat").H(1), 5);
    }
}

TEST(Scripts, TheTraceListsEachStatementThatRuns) {
    TempDir dir;
    Pack(dir, {"#init", "#if 0", "#h1 = 1", "#else", "#h2 = 1", "#endif", "#END"}, 0);
    const RunResult r = Play(dir, {"--trace", dir / "trace.txt"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(dir / "trace.txt"),
              "maincon.scs:1: 0: #init\nmaincon.scs:2: 7: #if 0\nmaincon.scs:4: 23: #else\n"
              "maincon.scs:5: 30: #h2 = 1\nmaincon.scs:6: 39: #endif\nmaincon.scs:7: 47: #END\n");

    const RunResult bad = Play(dir, {"--trace", dir / "no-such-folder/trace.txt"});
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("trace"), std::string::npos) << bad.Err;
}

TEST(ScriptTool, PackingThenUnpackingGivesBackTheLines) {
    TempDir dir;
    // Shift_JIS text: "#print" with a Japanese word, and an empty line.
    const Lines lines = {"#print \"\x93\xfa\x96\x7b\"", "", "\x82\xa0\x82\xa2 text", "#END"};
    const std::string source = ScriptText(lines);
    WriteFile(dir / "in.txt", source);
    for (int form = 0; form <= 2; ++form) {
        const std::string packed = dir / ("f" + std::to_string(form) + ".scs");
        ASSERT_EQ(RunTool({"pack", "--form", std::to_string(form), dir / "in.txt", packed}).ExitCode, 0);
        const std::string bytes = ReadFile(packed);
        if (form == 0) {
            EXPECT_EQ(bytes, source);
        } else if (form == 1) {
            EXPECT_NE(bytes[0], '#');
        } else {
            EXPECT_EQ(bytes.substr(0, 2), "PE");
        }
        ASSERT_EQ(RunTool({"unpack", packed, dir / "out.txt"}).ExitCode, 0);
        EXPECT_EQ(ReadFile(dir / "out.txt"), source) << form;
    }
    // A UTF-8 source with LF line ends is converted first.
    WriteFile(dir / "utf8.txt", "#print \"日本\"\n\nあい text\n#END\n");
    ASSERT_EQ(RunTool({"pack", "--form", "2", "--utf8", dir / "utf8.txt", dir / "u.scs"}).ExitCode, 0);
    ASSERT_EQ(RunTool({"unpack", dir / "u.scs", dir / "out.txt"}).ExitCode, 0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), source);
    ASSERT_EQ(RunTool({"unpack", "--utf8", dir / "u.scs", dir / "out8.txt"}).ExitCode, 0);
    EXPECT_EQ(ReadFile(dir / "out8.txt"), "#print \"日本\"\n\nあい text\n#END\n");
}

TEST(ScriptTool, RefusesWhatThePlayerCouldNotReadAsWritten) {
    TempDir dir;
    WriteFile(dir / "text.txt", ScriptText({"story first", "#END"}));
    WriteFile(dir / "long.txt", ScriptText({"#init", std::string(300, 'x')}));
    WriteFile(dir / "huge.txt", ScriptText({"#init", std::string(1022, 'x')}));
    struct Case {
        std::vector<std::string> Args;
        int Code;
    };
    const Case cases[] = {
        {{"pack", "--form", "0", dir / "text.txt", dir / "o.scs"}, 1},  // would be read as substituted
        {{"pack", "--form", "1", dir / "text.txt", dir / "o.scs"}, 0},
        {{"pack", "--form", "2", dir / "long.txt", dir / "o.scs"}, 1},  // a record holds 256 bytes
        {{"pack", "--form", "0", dir / "long.txt", dir / "o.scs"}, 0},
        {{"pack", "--form", "1", dir / "huge.txt", dir / "o.scs"}, 1},  // the reader would split it
        {{"pack", "--form", "3", dir / "text.txt", dir / "o.scs"}, 2},
        {{"pack", dir / "text.txt", dir / "o.scs"}, 2},
        {{"pack", "--form", "0", dir / "missing.txt", dir / "o.scs"}, 1},
        {{"unpack", dir / "missing.scs", dir / "o.txt"}, 1},
        {{"unpack", dir / "text.txt"}, 2},
    };
    for (const Case& c : cases) {
        const RunResult r = RunTool(c.Args);
        EXPECT_EQ(r.ExitCode, c.Code) << c.Args[0] << " " << c.Args[c.Args.size() - 2] << "\n" << r.Err;
        if (c.Code != 0) {
            EXPECT_FALSE(r.Err.empty());
        }
    }
}

// The messages a running story says name its statement's line, counted as
// the author counts it in every storage form (lines, or records), also
// after a jump back; a story stopped by an error ends with status 1.
TEST(Scripts, MessagesSayTheLineOfTheStatementInEveryForm) {
    const Lines script = {"#int a", "#a = 1", "#:back", "#if a = 2", "#goto end", "#endif", "#a = b + 1", "#a = 2",
                          "#goto back", "#:end", "#text frame on", "\x82\xa0" "A", "%", "#END"};
    for (int form : {0, 1, 2}) {
        TempDir dir;
        Pack(dir, script, form);
        const RunResult r = Play(dir, {"--trace", dir / "trace.txt"});
        EXPECT_EQ(r.ExitCode, 1) << "form " << form << ": " << r.Err;
        // "b" is not declared: said at line 7; the half-width character at line 12.
        EXPECT_NE(r.Err.find("maincon.scs:7: b"), std::string::npos) << "form " << form << ": " << r.Err;
        EXPECT_NE(r.Err.find("maincon.scs:12: "), std::string::npos) << "form " << form << ": " << r.Err;
        // Back over lines already counted, and on past them.
        const std::string trace = ReadFile(dir / "trace.txt");
        EXPECT_NE(trace.find("maincon.scs:9: "), std::string::npos) << trace;
        EXPECT_NE(trace.find("maincon.scs:5: "), std::string::npos) << trace;
        EXPECT_NE(trace.find("maincon.scs:11: "), std::string::npos) << trace;
    }
}
