// SPDX-License-Identifier: GPL-3.0-or-later
// kador-tool lint on small scripts, each showing one fault, packed by our
// own pack command into a fixture game folder; and a clean script that uses
// every construct the checks look at without a fault.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

using testsupport::RunResult;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Appends the low bytes of v with the least significant first, the byte order BMP headers use.
// Width 640 is 0x280, so four bytes come out as 80 02 00 00. A count above 4 would shift a 32-bit
// value by 32 or more, which C++ leaves undefined.
void PutLE(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An uncompressed Windows BMP of the given size and depth (24, or 4 with a
// 16-colour palette), all pixels 0.
std::string Bmp(int width, int height, int bits) {
    // BMP rows are padded to a multiple of 4 bytes, so the row's bits are rounded up to whole
    // 32-bit words. A 640-pixel row takes 1920 bytes at 24 bits and 320 bytes at 4 bits.
    const std::uint32_t stride = ((static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
    // Sixteen palette entries of 4 bytes each; a 24-bit picture has no palette, and its pixels
    // follow the headers directly.
    const std::uint32_t palette = bits == 4 ? 64 : 0;
    // 54 is the 14-byte file header plus the 40-byte info header. A 640 x 480 picture of 24 bits
    // has a size of 54 + 1920 * 480 = 921654.
    const std::uint32_t offset = 54 + palette, size = offset + stride * static_cast<std::uint32_t>(height);
    // The fields from here on must be written in exactly this order and width, because readers
    // find them by position: first the file header of signature, file size, reserved zero and
    // pixel offset.
    std::string b = "BM";
    PutLE(b, size, 4);
    PutLE(b, 0, 4);
    PutLE(b, offset, 4);
    // The info header starts with its own length, 40, followed by width and height.
    PutLE(b, 40, 4);
    PutLE(b, static_cast<std::uint32_t>(width), 4);
    PutLE(b, static_cast<std::uint32_t>(height), 4);
    // One plane, then the bits per pixel: the two 16-bit fields among 32-bit ones.
    PutLE(b, 1, 2);
    PutLE(b, static_cast<std::uint32_t>(bits), 2);
    // Compression 0 marks plain, uncompressed pixels, which is why the next field is simply stride
    // times height.
    PutLE(b, 0, 4);
    PutLE(b, stride * static_cast<std::uint32_t>(height), 4);
    PutLE(b, 2835, 4);
    PutLE(b, 2835, 4);
    // The number of palette colours used, which has to agree with the 64 palette bytes appended
    // below.
    PutLE(b, bits == 4 ? 16 : 0, 4);
    PutLE(b, 0, 4);
    b.append(palette, '\0');
    b.append(stride * static_cast<std::uint32_t>(height), '\0');
    return b;
}

// A game folder holding a picture, a click map, a piece and one sound effect,
// under names whose letter case differs from the scripts'.
class LintTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so these files are written into a fresh
    // folder every time. The folders must exist before the files are written into them.
    void SetUp() override {
        ::mkdir((Game / "Graphics").c_str(), 0700);
        ::mkdir((Game / "music").c_str(), 0700);
        // The scripts ask for "bg.gsa" and "Bg.gsa" while the file is BG.GSA, so the clean script
        // passes only if names are matched without regard to letter case. The contents are a plain
        // BMP despite the extension.
        WriteFile(Game / "Graphics/BG.GSA", Bmp(640, 480, 24));
        // Click maps have to be 4-bit pictures, unlike the 24-bit background above; LintGameTest
        // has a case for a map of the wrong depth.
        WriteFile(Game / "Graphics/Map.bmp", Bmp(640, 480, 4));
        // The contents are not real music or sound. The clean script still has to pass, so the
        // checks need the file to be there but not to be playable.
        WriteFile(Game / "music/Theme.MID", "piece");
        // This is the one sound effect in the folder: the clean script's effect 0 passes with it,
        // while effect 8 in kCases asks for Knock1.wav and is reported.
        WriteFile(Game / "music/CLICK2.wav", "effect");
    }

    // The lines (UTF-8) packed into the game's "maincon.scs" in the given
    // form, then linted.
    RunResult Lint(const std::vector<std::string>& lines, int form = 0) {
        std::string source;
        // One string becomes one script line, so the line number in a finding is the string's
        // position in the list counted from 1.
        for (const std::string& l : lines) source += l + "\n";
        WriteFile(Game / "story.txt", source);
        // Packing turns the UTF-8 lines into the script the player reads. It also settles the line
        // ends: the LF-only source above would otherwise bring the finding that
        // PlainScriptWithLineFeedsOnly expects.
        const RunResult pack =
            RunTool({"pack", "--form", std::to_string(form), "--utf8", Game / "story.txt", Game / "maincon.scs"});
        // ADD_FAILURE records the failure without leaving the function; an ASSERT macro could not
        // be used here, since it returns no value. The caller gets the pack result, so its own
        // messages show the packer's errors.
        if (pack.ExitCode != 0) {
            ADD_FAILURE() << pack.Err;
            return pack;
        }
        // Without --game, files are looked up beside the script, which is why maincon.scs is
        // written into the game folder itself. Calling Lint again in the same test overwrites it.
        return RunTool({"lint", Game / "maincon.scs"});
    }

    TempDir Game;
};

// Every construct the checks follow, used as the player expects: no finding.
const std::vector<std::string> kCleanScript = {
    "#init",
    "#int count",
    "#int region",
    "#int clicked",
    "#text frame on",
    "#graphic draw 4 \"bg.gsa\"",
    "#graphic layer 4 0 \"Bg.gsa\" - 20 0",
    "#graphic effect 0, 4, 3, count + 1",
    "#music load \"theme.mid\"",
    "#music on",
    "#music effect 0",
    "$$まんなかの行",
    "ふつうの行です。",
    "",
    "#print \"もう一行。\"",
    "%",
    "#mode on",
    "This block never runs, so its half-width text does not matter.",
    "#goto nowhere",
    "#mode off",
    "#menu walk",
    "#item 0",
    "#break menu",
    "#item \"町へ\"",
    "#case 1",
    "#count = count + 1",
    "#default",
    "#gosub sub",
    "#itemif walk01 and cleargame \"海へ\"",
    "#if cgall = 1 gosub sub",
    "#break menu",
    "#itemif count > 3",
    "#break menu",
    "#endmenu",
    "#key sense clicked",
    "#graphic map \"map.bmp\" region",
    "#if region = 1",
    "#goto done",
    "#elseif region = 2",
    "#count = 0",
    "#else",
    "#count = 1",
    "#endif",
    "#:done",
    "#game clear",
    "#END",
    "#:sub",
    "#if count > 1",
    "#return",
    "#else",
    "#goto back",
    "#endif",
    "#:back",
    "#return",
};

// The three forms must make no difference to the checks. Output has to be empty as well as the
// exit code 0, so a finding that left the exit code alone would still fail the test.
TEST_F(LintTest, CleanScriptHasNoFindingInAnyForm) {
    for (int form : {0, 1, 2}) {
        const RunResult r = Lint(kCleanScript, form);
        EXPECT_EQ(r.ExitCode, 0) << "form " << form << "\n" << r.Out << r.Err;
        EXPECT_EQ(r.Out, "") << "form " << form;
    }
}

// One faulty script and the finding it must bring. Both case tables use it, and
// ExpectReportedAtItsLine checks it.
struct Case {
    const char* Name;
    // Script lines in UTF-8 without line ends, as Lint takes them.
    std::vector<std::string> Lines;
    int Line;              // where the finding is reported
    const char* Expected;  // part of its message
};

// The lint of c's lines found its fault, and at its line.
void ExpectReportedAtItsLine(const Case& c, const RunResult& r) {
    // The tool's exit codes tell the outcomes apart: 0 for no finding, 1 for findings and 2 for a
    // usage error.
    EXPECT_EQ(r.ExitCode, 1) << c.Name << "\n" << r.Out << r.Err;
    const std::string where = "maincon.scs:" + std::to_string(c.Line) + ": ";
    const std::size_t at = r.Out.find(where);
    // A fatal failure leaves only this helper, so the calling loop still goes on to the next case.
    ASSERT_NE(at, std::string::npos) << c.Name << "\n" << r.Out;
    // The search starts at the first finding of the expected line, so an earlier line's finding
    // cannot satisfy it. One line may bring several: a half-width text without "#text frame on" is
    // also reported as text while the window is off, and either may come first.
    EXPECT_NE(r.Out.find(c.Expected, at), std::string::npos) << c.Name << "\n" << r.Out;
}

// Repeats the text's bytes n times, and gives an empty string for n = 0. A kana of three bytes in
// the UTF-8 source takes two in the packed script, so 70 of them make a 140-byte line.
std::string Repeat(const std::string& text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

std::vector<std::string> Many(const std::string& prefix, int n, const std::string& suffix = "") {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(prefix + std::to_string(i) + suffix);
    return lines;
}

// Takes a by value, so temporaries and braced lists can be passed in and extended without touching
// a caller's vector.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> ManyMenus(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
        lines.push_back("#menu m" + std::to_string(i));
        lines.push_back("#item \"はい\"");
        lines.push_back("#endmenu");
    }
    return lines;
}

// The expected line depends on the fault. An unclosed if or menu is reported where it opens, a
// repeated label at its second definition, and a subroutine without a return at the gosub that
// calls it. In the last case, "a = 1" and twenty times "+ 1" make 3 + 40 = 43 tokens, over the
// limit of 40.
const std::vector<Case> kCases = {
    {"goto to a missing label", {"#goto nowhere"}, 1, "goto to the missing label \"nowhere\""},
    {"gosub to a missing label", {"#cls", "#gosub nowhere"}, 2, "gosub to the missing label \"nowhere\""},
    {"one-line if to a missing label", {"#int a", "#if a = 1 goto nowhere"}, 2, "goto to the missing label"},
    {"label defined twice", {"#:here", "#cls", "#:HERE"}, 3, "\"HERE\" is defined twice (first at line 1)"},
    {"endif without if", {"#cls", "#endif"}, 2, "endif without an if"},
    {"else without if", {"#else"}, 1, "else without an if"},
    {"if without endif", {"#int a", "#if a = 1", "#cls"}, 2, "if without an endif"},
    {"menu without endmenu", {"#cls", "#menu m", "#item \"はい\""}, 2, "a menu without an endmenu"},
    {"endmenu without menu", {"#endmenu"}, 1, "endmenu without a menu"},
    {"item outside a menu", {"#item \"はい\""}, 1, "item outside a menu"},
    {"menu inside a menu", {"#menu a", "#item \"はい\"", "#menu b", "#item \"いいえ\"", "#endmenu"}, 3,
     "a menu inside the menu of line 1"},
    {"cancel item after other items", {"#menu a", "#item \"はい\"", "#item 0", "#endmenu"}, 3,
     "the cancel item (item 0) after other items"},
    {"subroutine running off the end", {"#gosub sub", "#END", "#:sub", "海です。"}, 1,
     "the subroutine \"sub\" can run to the end of the script without a return"},
    {"subroutine returning on one branch only",
     {"#int a", "#gosub sub", "#END", "#:sub", "#if a = 1", "#return", "#endif"}, 2, "without a return"},
    {"subroutine whose goto leads off the end",
     {"#int a", "#if a = 0 gosub sub", "#END", "#:sub", "#goto away", "#return", "#:away", "#cls"}, 2,
     "without a return"},
    {"subroutine whose menu item runs off the end",
     {"#gosub sub", "#END", "#:sub", "#menu m", "#item \"はい\"", "#return", "#item \"いいえ\"", "#break menu",
      "#endmenu"},
     1, "without a return"},
    {"assignment to an undeclared variable", {"#count = 1"}, 1,
     "\"count\" is not a declared variable: the assigned value is lost"},
    {"undeclared variable in a condition", {"#int a", "#if a = b", "#endif"}, 2, "\"b\" is not a declared variable"},
    {"declaration the pre-scan does not see", {"#Int a", "#a = 1"}, 2, "\"a\" is not a declared variable"},
    {"undeclared variable of a click wait", {"#key sense pressed"}, 1, "\"pressed\" is not a declared variable"},
    {"missing picture", {"#graphic draw 4 \"nothere.gsa\""}, 1, "no file \"nothere.gsa\""},
    {"missing overlay picture", {"#graphic layer 4 0 \"girl.gsa\" 0 0"}, 1, "no file \"girl.gsa\""},
    {"missing click map", {"#int r", "#graphic map \"nomap.bmp\" r"}, 2, "no file \"nomap.bmp\""},
    {"missing music", {"#music load \"sea.mid\""}, 1, "no file \"sea.mid\""},
    {"missing sound effect", {"#music effect 8"}, 1, "no file \"Knock1.wav\""},
    {"picture outside the game folder", {"#graphic draw 4 \"../bg.gsa\""}, 1, "leaves the Graphics folder"},
    {"half-width story text", {"#cls", "全角とA"}, 2, "a half-width character \"A\" in the story text"},
    {"half-width item text", {"#menu m", "#item \"Yes\"", "#endmenu"}, 2, "half-width character \"Y\" in the item text"},
    {"half-width printed text", {"#print \"OK\""}, 1, "half-width character \"O\" in the story text"},
    {"text line over the cut length", {"#cls", Repeat("あ", 70)}, 2, "a text line of 140 bytes: the player shows the first 127"},
    {"unknown statement", {"#graphic fade 0"}, 1, "not a statement the player knows"},
    {"more variables than the table holds", Many("#int v", 501), 501, "more than 500 variables"},
    {"more labels than the table holds", Many("#:l", 501), 501, "more than 500 labels"},
    {"more menus than the table holds", ManyMenus(101), 301, "more than 100 menus"},
    {"more items than a menu holds", Concat(Concat({"#menu m"}, Many("#item \"", 11, "\"")), {"#endmenu"}), 12,
     "more than 10 items"},
    {"variable name over the table's length", {"#int " + std::string(40, 'v')}, 1, "a variable name over 39 characters"},
    {"more tokens than a statement holds", {"#int a", "#a = 1" + Repeat(" + 1", 20)}, 2, "more than 40 tokens"},
};

// The cases share one game folder, and each Lint call replaces the script of the case before it.
TEST_F(LintTest, EachFaultIsReportedAtItsLine) {
    for (const Case& c : kCases) ExpectReportedAtItsLine(c, Lint(c.Lines));
}

// The blanks inside the statement and its trailing comment must come back unchanged from all three
// forms. The expected text has three blanks after "next line:", one as separator and two from the
// start of the source line.
TEST_F(LintTest, FindingNamesTheStatementAsWrittenInEveryForm) {
    const std::vector<std::string> lines = {"#text frame on", "  #  goto   nowhere   ; 行き先なし", "ここでAです。"};
    for (int form : {0, 1, 2}) {
        const RunResult r = Lint(lines, form);
        EXPECT_EQ(r.ExitCode, 1) << form;
        EXPECT_NE(r.Out.find(":2: goto to the missing label \"nowhere\": the player goes on with the next line:   "
                             "#  goto   nowhere   ; 行き先なし\n"),
                  std::string::npos)
            << form << "\n" << r.Out;
        EXPECT_NE(r.Out.find(":3: a half-width character \"A\""), std::string::npos) << form << "\n" << r.Out;
        // The count goes to standard error, which keeps standard output to the findings
        // themselves.
        EXPECT_NE(r.Err.find("2 findings"), std::string::npos) << r.Err;
    }
}

// The script is written directly instead of through Lint, because pack would give it the line ends
// the player needs. Its label exists, so the goto itself is no fault.
TEST_F(LintTest, PlainScriptWithLineFeedsOnly) {
    // The player cuts CR LF only: an LF alone stays in the statement.
    WriteFile(Game / "maincon.scs", "#goto there\n#:there\n");
    const RunResult r = RunTool({"lint", Game / "maincon.scs"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Out.find("maincon.scs:1: lines end in LF alone"), std::string::npos) << r.Out;
}

// No script, two scripts, an unknown option and a script that does not exist all count as usage
// errors, not findings: exit code 2 and nothing on standard output.
TEST_F(LintTest, UsageErrors) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"lint"}, {"lint", "a.scs", "b.scs"}, {"lint", "--strange", "a.scs"}, {"lint", Game / "none.scs"}}) {
        const RunResult r = RunTool(args);
        EXPECT_EQ(r.ExitCode, 2) << args.back() << "\n" << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

TEST_F(LintTest, GameFolderAndUtf8Source) {
    // A UTF-8 source with LF line ends, linted against a game folder elsewhere.
    WriteFile(Game / "story.txt", "#graphic draw 4 \"bg.gsa\"\nはじまり。\n#music load \"none.mid\"\n");
    TempDir other;
    const RunResult r = RunTool({"lint", "--utf8", "--game", Game.Path(), Game / "story.txt"});
    EXPECT_EQ(r.ExitCode, 1) << r.Out << r.Err;
    EXPECT_EQ(r.Out.find(":1:"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("story.txt:3: no file \"none.mid\""), std::string::npos) << r.Out;
    // The same statement in a folder without pictures, and without --game: the finding shows that
    // the script's own folder is then taken as the game folder.
    WriteFile(other / "story.txt", "#graphic draw 4 \"bg.gsa\"\n");
    const RunResult missing = RunTool({"lint", "--utf8", other / "story.txt"});
    EXPECT_NE(missing.Out.find("story.txt:1: no file \"bg.gsa\""), std::string::npos) << missing.Out;
}

}  // namespace

namespace {

// The mistakes that break a game without a word from the player, each in a
// small game of its own, and games that do the same things correctly.
class LintGameTest : public LintTest {
protected:
    // The base fixture has to run first, since it creates the Graphics folder these files go into.
    void SetUp() override {
        LintTest::SetUp();
        WriteFile(Game / "Graphics/small.gsa", Bmp(320, 240, 24));
        // The same picture is a fault on page 4, where it counts as a background, and correct on
        // page 5, from which the clean game scrolls it.
        WriteFile(Game / "Graphics/wide.gsa", Bmp(1280, 480, 24));
        // A PNG signature followed by zeros: enough to be recognised as neither the player's own
        // format nor a BMP, without being a complete picture.
        WriteFile(Game / "Graphics/photo.gsa", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'));
        WriteFile(Game / "Graphics/colour.bmp", Bmp(640, 480, 24));
        // The name is exactly 13 bytes, the longest a page keeps. It is also what remains of
        // "thirteen_chars.gsa" after the cut, so that case must be reported for its length
        // although the shortened name exists.
        WriteFile(Game / "Graphics/thirteen_char", Bmp(640, 480, 24));
        WriteFile(Game / "Graphics/\xE6\xB5\xB7.gsa", Bmp(640, 480, 24));  // 海.gsa, named in UTF-8
    }
};

std::vector<std::string> Menu(int items) {
    std::vector<std::string> lines = {"#text frame on", "#menu m"};
    for (int i = 0; i < items; ++i) lines.insert(lines.end(), {"#item \"" + Repeat("あ", i + 1) + "\"", "#break menu"});
    lines.push_back("#endmenu");
    return lines;
}

const std::vector<Case> kGameCases = {
    {"more items than the window shows", Menu(9), 2, "a menu of 9 items: the message window shows 8 at most"},
    {"a menu without items", {"#text frame on", "#menu m", "#endmenu"}, 2, "a menu without items"},
    {"a picture name the page cuts", {"#graphic draw 4 \"thirteen_chars.gsa\""}, 1,
     "over 13 bytes: a page keeps only \"thirteen_char\""},
    {"a music name the player cuts", {"#music load \"fourteen_bytes\""}, 1, "the name is over 13 bytes"},
    {"a missing comma", {"#graphic effect 0, 4 3, 1"}, 1,
     "a comma missing after \"4\": the player reads \"4 3\" as one expression"},
    {"five lines before a page end", {"#text frame on", "一。", "二。", "#music on", "三。", "四。", "五。", "%"}, 7,
     "a fifth line before a page end"},
    {"a line wider than the window", {"#text frame on", Repeat("あ", 31)}, 2,
     "a line of 31 characters is wider than the message window"},
    {"a centred line wider than the window", {"#text frame on", "$$" + Repeat("あ", 26)}, 2,
     "a centred line of 26 characters"},
    {"the story runs on into a subroutine", {"#text frame on", "#gosub sub", "#:sub", "海。", "%", "#return"}, 6,
     "the story reaches this return without a gosub (it runs on into \"sub\")"},
    {"text while the window is off", {"#text frame on", "一。", "#text frame off", "二。", "%"}, 4,
     "story text while the message window is off"},
    {"a picture in another format", {"#graphic draw 4 \"photo.gsa\""}, 1,
     "\"photo.gsa\" is not a picture the player reads (its own format or a Windows BMP): convert it with "
     "\"kador-tool encode"},
    {"a click map of 24 bits", {"#int r", "#graphic map \"colour.bmp\" r"}, 2, "is not a 4-bit (16-colour) Windows BMP"},
    {"a background smaller than the screen", {"#graphic draw 4 \"small.gsa\""}, 1,
     "a background of 320 x 240: the screen is 640 x 480"},
    {"a background larger than the screen", {"#graphic draw 4 \"wide.gsa\""}, 1, "a background of 1280 x 480"},
    {"a page number outside the pages", {"#graphic draw 8 \"bg.gsa\""}, 1, "page 8 is not one of 0 to 7"},
    {"an operator joined to a number", {"#int a", "#if a <2", "#endif"}, 2, "\"<2\" joins an operator"},
    {"an operator joined to a name", {"#int a", "#if a> 2", "#endif"}, 2, "\"a>\" joins an operator"},
    {"a long full-width line cut inside no character", {"#text frame on", Repeat("あ", 64)}, 2,
     "a text line of 128 bytes: the player shows the first 127"},
};

TEST_F(LintGameTest, EachMistakeIsReportedAtItsLine) {
    for (const Case& c : kGameCases) {
        const RunResult r = Lint(c.Lines);
        ExpectReportedAtItsLine(c, r);
        // The texts here are entirely full-width, so no half-width finding may appear. The
        // 64-character line tests this: it packs to 128 bytes, and a cut after 127 leaves the
        // first byte of the last character, which must not be taken for a half-width one.
        EXPECT_EQ(r.Out.find("half-width"), std::string::npos) << c.Name << "\n" << r.Out;
    }
}

// The same things done as the player needs them: no finding.
TEST_F(LintGameTest, CorrectGamesHaveNoFinding) {
    // Counterparts of the cases above, several of them exactly at the limit: 8 items, 30
    // characters, 25 centred, a name of 13 bytes. The second game has five text lines in all, but
    // the "%" after the fourth starts the count again.
    const std::vector<std::vector<std::string>> games = {
        Menu(8),
        {"#text frame on", "一。", "二。", "#music on", "三。", "四。", "%", "五。", "%"},
        {"#text frame on", Repeat("あ", 30), "$$" + Repeat("い", 25), "%"},
        {"#text frame on", "#gosub sub", "#END", "#:sub", "海。", "%", "#return"},
        {"#text frame on", "#graphic draw 4 \"bg.gsa\"", "#graphic effect 0, 4, 3, 100", "海。", "%"},
        {"#graphic draw 5 \"wide.gsa\"", "#graphic scroll 0 5 slide 2"},
        {"#graphic draw 4 \"thirteen_char\""},
        {"#int r", "#graphic map \"map.bmp\" r"},
        {"#text frame off", "#menu m", "#item 0", "#endmenu", "#text frame on", "海。", "%"},
    };
    for (const std::vector<std::string>& game : games) {
        const RunResult r = Lint(game);
        EXPECT_EQ(r.ExitCode, 0) << game[1] << "\n" << r.Out << r.Err;
    }
}

// What the player needs of a script's bytes: names in Shift_JIS, CR LF line
// ends; one finding when every line ends wrongly; control characters shown
// escaped; findings sorted by line.
TEST_F(LintGameTest, BytesOfTheScript) {
    struct Bytes {
        const char* Name;
        std::string Script;
        std::string Expected;  // the whole output
    };
    // The tool prints the path as it was given, so each expected output starts with this full
    // path.
    const std::string scs = Game / "maincon.scs";
    const std::vector<Bytes> cases = {
        {"a name in UTF-8 bytes", "#graphic draw 4 \"\xE3\x81\x82.gsa\"\r\n",
         scs + ":1: the name holds bytes that are not Shift_JIS"},
        {"a file named in UTF-8", "#graphic draw 4 \"\x8A\x43.gsa\"\r\n",
         scs + ":1: no file \"\xE6\xB5\xB7.gsa\" in " + Game.Path() + "/Graphics/ (the file is named in UTF-8"},
        {"lines ending in CR alone", "#goto a\r#:b\r#c = 1\r",
         scs + ":1: lines end in CR alone: the player needs CR LF and reads the script as a few long statements: "
               "(3 lines)\n"},
        {"lines ending in LF alone", "#goto a\n#:b\n#c = 1\n#goto d\n",
         scs + ":1: lines end in LF alone: the player needs CR LF and keeps the LF as part of the statement: (4 lines)\n"},
        {"a control character", "#text frame on\r\n\x82\xA0\x01\r\n",
         scs + ":2: a half-width character 0x01 in the story text: the player shows only full-width characters and "
               "stops: \xE3\x81\x82\\x01\n"},
        {"findings in line order", "#goto x\r\n#:a\r\n#:a\r\n",
         scs + ":1: goto to the missing label \"x\": the player goes on with the next line: #goto x\n" + scs +
             ":3: the label \"a\" is defined twice (first at line 2); jumps go to the first: #:a\n"},
    };
    for (const Bytes& c : cases) {
        // Written as raw bytes, since packing would change the very encodings and line ends under
        // test.
        WriteFile(scs, c.Script);
        const RunResult r = RunTool({"lint", scs});
        EXPECT_EQ(r.ExitCode, 1) << c.Name;
        // Only the start of the output is compared. Entries that end in a line feed fix their
        // findings to the last character, while the others leave the rest of the message open.
        EXPECT_EQ(r.Out.compare(0, c.Expected.size(), c.Expected), 0) << c.Name << "\n" << r.Out;
    }
}

}  // namespace

namespace {

// Two findings checked against the player: text while the message window is
// off is not on the screen, and a fifth line before a page end leaves only
// itself on the page. The window's area is grabbed during the page wait.
TEST_F(LintGameTest, FindingsAreWhatThePlayerShows) {
    // The player needs a glyph file to draw text, and it is built here from an installed system
    // font. Without it the pixel counts would mean nothing, so a failure ends the test.
    const RunResult font = RunTool({"font", "build", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", Game / "gothic2.dat"});
    ASSERT_EQ(font.ExitCode, 0) << font.Err;
    // The grab comes before the click, because the click ends the page wait and the page would be
    // gone.
    WriteFile(Game / "in.txt", "grab " + Game / "page.png" + "\nclick\n");
    // Lit pixels in the message window's first and second text lines.
    auto shown = [&](const std::vector<std::string>& lines, int& first, int& second) {
        // Removes the picture of the previous run; if the player then fails to grab a new one,
        // loading fails instead of counting old pixels.
        std::remove((Game / "page.png").c_str());
        // Linting comes first because it also packs the lines into the maincon.scs that the player
        // runs next.
        const RunResult lint = Lint(lines);
        const RunResult run = testsupport::RunKador({"--headless", "--fast", "--input", Game / "in.txt", Game.Path()});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        testsupport::Screenshot page;
        EXPECT_TRUE(page.Load(Game / "page.png"));
        // The window's panel is blue: text is what is near white.
        first = second = 0;
        // Rows 386 to 405 are the first text line and 406 to 425 the second, 20 pixels each, the
        // height of a glyph. A pixel counts as lit when bits 16 to 23 hold more than 0xA0, which
        // the blue panel does not reach.
        for (int y = 386; y < 426; ++y)
            for (int x = 18; x < 600; ++x)
                if ((page.At(x, y) & 0xFF0000) > 0xA00000) ++(y < 406 ? first : second);
        return lint;
    };
    int first = 0, second = 0;
    RunResult lint = shown({"#text frame on", "海。", "%"}, first, second);
    EXPECT_EQ(lint.ExitCode, 0) << lint.Out;
    EXPECT_GT(first, 20);
    // "text frame off" hides a window that is shown; before the first line
    // after "text frame on" it is not yet, and changes nothing.
    lint = shown({"#text frame on", "#text frame off", "海。", "%"}, first, second);
    EXPECT_EQ(lint.ExitCode, 0) << lint.Out;
    EXPECT_GT(first, 20);
    // Here a line has already been shown when the window is turned off, so it really disappears:
    // neither text line may have a lit pixel, not even from the first sentence.
    lint = shown({"#text frame on", "一。", "#text frame off", "二。", "%"}, first, second);
    EXPECT_NE(lint.Out.find(":4: story text while the message window is off"), std::string::npos) << lint.Out;
    EXPECT_EQ(first + second, 0);
    // Without any "#text frame on" the window is off from the start, and the text is reported and
    // missing from the screen in the same way.
    lint = shown({"#cls", "海。", "%"}, first, second);
    EXPECT_NE(lint.Out.find(":2: story text while the message window is off"), std::string::npos) << lint.Out;
    EXPECT_EQ(first, 0);
    lint = shown({"#text frame on", "一。", "二。", "三。", "四。", "五。", "%"}, first, second);
    EXPECT_NE(lint.Out.find(":6: a fifth line before a page end"), std::string::npos) << lint.Out;
    EXPECT_GT(first, 20);   // the fifth line, on the first
    EXPECT_EQ(second, 0);   // and nothing of the four before it
}

}  // namespace
