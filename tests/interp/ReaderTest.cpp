// SPDX-License-Identifier: GPL-3.0-or-later
// The statement reader on its own: storage forms, line reading and
// normalisation, the tokenizer and the command codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interp/Reader.h"
#include "interp/ScriptForms.h"
#include "tests/support/TestSupport.h"

using namespace testsupport;

namespace {

// One token together with the comma value NextToken reported for it. Comma stays the raw int and
// is compared exactly, so the reader has to report 1 for a comma; another non-zero value would
// fail the tests.
struct Token {
    std::string Text;
    int Comma;
    bool operator==(const Token& o) const { return Text == o.Text && Comma == o.Comma; }
};

// GoogleTest prints tokens through this when a comparison fails. It has to stay in the namespace
// of Token to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Token& t) { return os << "[" << t.Text << "]" << (t.Comma ? "," : ""); }

// Collects a whole statement. The first call hands the text over and the later ones pass nullptr
// to go on in it, so a single tokenizer has to live through the loop. Only a negative length ends
// it; a token of length 0 would be kept and show up in the comparison.
std::vector<Token> Split(const char* text) {
    StatementTokenizer tokenizer;
    std::vector<Token> out;
    const char* token;
    int comma;
    // The token is copied by its returned length, before the next call moves on; nothing here
    // relies on a NUL after it.
    for (int n = tokenizer.NextToken(text, &token, &comma); n >= 0; n = tokenizer.NextToken(nullptr, &token, &comma))
        out.push_back({std::string(token, static_cast<std::size_t>(n)), comma});
    return out;
}

// Expected tokens without commas. Comparing with T therefore also checks that no comma was
// reported for any of them.
std::vector<Token> T(std::initializer_list<const char*> texts) {
    std::vector<Token> out;
    for (const char* t : texts) out.push_back({t, 0});
    return out;
}

// NormaliseLine edits its buffer in place, so the literal is first copied to a writable one. The
// copy goes through "%s" because script text may hold a percent sign itself, as " % end" does;
// text beyond 2047 bytes would be cut.
std::string Normalised(const char* text, int mode = ScriptForms::kPlain) {
    char buffer[2048];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    NormaliseLine(buffer, mode);
    return buffer;
}

}  // namespace

// Whether an operator stands alone depends on its neighbours. In "a+b-(c)*2" the signs "+" and "-"
// and both brackets are tokens of their own, but "*" keeps the "2" that follows it; with blanks
// around it, as in "(1 + 2) * 3", it is separate.
TEST(Tokenizer, SplitsOperatorsAsTheRulesSay) {
    struct Case {
        const char* Text;
        std::vector<Token> Tokens;
    };
    // For the empty and the blank text the very first NextToken call has to return a negative
    // length, which gives an empty list.
    const Case cases[] = {
        {"x = 5", T({"x", "=", "5"})},
        // Without blanks "=" stays with what follows it.
        {"x=5", T({"x", "=5"})},
        {"a+b-(c)*2", T({"a", "+", "b", "-", "(", "c", ")", "*2"})},
        {"(1 + 2) * 3", T({"(", "1", "+", "2", ")", "*", "3"})},
        // "<" ends the name before it; ">" ends a token after itself.
        {"a<>b", T({"a", "<>", "b"})},
        {"a>b", T({"a>", "b"})},
        {"a >b", T({"a", ">b"})},
        {"a<=b", T({"a", "<=b"})},
        {"a>=b", T({"a>", "=b"})},
        {"a <= b", T({"a", "<=", "b"})},
        {"a <> b", T({"a", "<>", "b"})},
        {"=x", T({"=x"})},
        // Quoted text is one token, quotes and separators included.
        {"item \"a b,c(d)\" x", T({"item", "\"a b,c(d)\"", "x"})},
        {"print \"open", T({"print", "\"open"})},
        {"ab\"c d\"e f", T({"ab\"c d\"e", "f"})},
        // Tabs and runs of blanks separate like one blank.
        {"\tgoto \t  top  ", T({"goto", "top"})},
        {"", T({})},
        {"   ", T({})},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.Text), c.Tokens) << c.Text;
}

// The flag belongs to the token before the comma. In "effect 1, 2,3" the tokens "1" and "2" carry
// it, while "effect" is followed by a blank and "3" by the end.
TEST(Tokenizer, ReportsTheCommaAfterEachToken) {
    EXPECT_EQ(Split("effect 1, 2,3"), (std::vector<Token>{{"effect", 0}, {"1", 1}, {"2", 1}, {"3", 0}}));
    EXPECT_EQ(Split("a ,b"), (std::vector<Token>{{"a", 1}, {"b", 0}}));
    // The comma goes to the token directly before it, here the bracket and not the name inside.
    EXPECT_EQ(Split("(a),b"), (std::vector<Token>{{"(", 0}, {"a", 0}, {")", 1}, {"b", 0}}));
    EXPECT_EQ(Split("1 -,2"), (std::vector<Token>{{"1", 0}, {"-", 1}, {"2", 0}}));
    // A comma that ends no token is carried to the next one.
    EXPECT_EQ(Split("a , , b"), (std::vector<Token>{{"a", 1}, {"b", 1}}));
    // A comma inside quotes is text.
    EXPECT_EQ(Split("\"a,b\" c"), (std::vector<Token>{{"\"a,b\"", 0}, {"c", 0}}));
}

// Bytes must be read in pairs. Were 0x9F in the first case looked at by itself, it would pass for
// a lead byte and swallow the blank, leaving one token instead of two. In the last case, skipping
// a trail byte unchecked would step over the closing NUL.
TEST(Tokenizer, ALeadByteTakesItsTrailByteAlong) {
    // 0x88 0x9F: the trail byte is in the lead-byte range; the blank after it
    // still ends the token.
    EXPECT_EQ(Split("\x88\x9f x"), T({"\x88\x9f", "x"}));
    // A trail byte equal to an operator character does not split.
    EXPECT_EQ(Split("\x83\x5c+\x82\xa0"), T({"\x83\x5c", "+", "\x82\xa0"}));
    // A lead byte at the very end reads no further.
    EXPECT_EQ(Split("a\x88"), T({"a\x88"}));
}

// A non-null text drops whatever is left of the statement before it: "two" is not returned once
// "three" has been handed over.
TEST(Tokenizer, ContinuesTheCurrentStatementUntilANewOneStarts) {
    StatementTokenizer tokenizer;
    const char* token;
    int comma;
    ASSERT_EQ(tokenizer.NextToken("one two", &token, &comma), 3);
    ASSERT_EQ(tokenizer.NextToken("three", &token, &comma), 5);
    EXPECT_EQ(std::string(token, 5), "three");
    // Asked twice, because the end has to be a lasting state: a further call with nullptr gives -1
    // again and does not restart the statement.
    EXPECT_EQ(tokenizer.NextToken(nullptr, &token, &comma), -1);
    EXPECT_EQ(tokenizer.NextToken(nullptr, &token, &comma), -1);
}

// Blanks go before the "#" and between it and the command, but the cut at ";" leaves the blank in
// front of it, hence the trailing blank in "#goto top ".
TEST(NormaliseLine, DropsBlanksAndComments) {
    EXPECT_EQ(Normalised("  \t#  \tgoto top ; a comment"), "#goto top ");
    EXPECT_EQ(Normalised("\t text  line"), "text  line");
    // A ";" inside quotes still starts a comment.
    EXPECT_EQ(Normalised("#print \"a;b\""), "#print \"a");
    EXPECT_EQ(Normalised(";all comment"), "");
    EXPECT_EQ(Normalised("#"), "#");
    // After "%" the blanks stay, unlike after "#".
    EXPECT_EQ(Normalised(" % end"), "% end");
}

// The "#", the blanks and the ";" can be recognised only once the bytes are decoded, so decoding
// has to come first; the result is then the same as for plain text.
TEST(NormaliseLine, UndoesTheSubstitutionFirst) {
    const std::string plain = "  #  int x ; y";
    std::string stored;
    // The index goes through unsigned char, since a char may be negative. No stored byte becomes
    // NUL and cuts the string short, because Encode keeps 0 for 0 and is one-to-one.
    for (char c : plain) stored += static_cast<char>(ScriptForms::Encode[static_cast<unsigned char>(c)]);
    EXPECT_EQ(Normalised(stored.c_str(), ScriptForms::kSubstituted), "#int x ");
}

// If each of the 256 bytes comes back from Decode, no two can share a code. NUL, CR and LF must
// stand for themselves so that strings still end and lines can be split before they are decoded.
TEST(ScriptForms, TheSubstitutionIsOneToOneAndKeepsLineEnds) {
    for (std::size_t b = 0; b < 256; ++b) {
        EXPECT_EQ(ScriptForms::Decode[ScriptForms::Encode[b]], b);
        if (b == 0 || b == '\r' || b == '\n') {
            EXPECT_EQ(ScriptForms::Encode[b], b);
        }
    }
    // Only bytes that no Shift_JIS text holds are stored as "#" or "P".
    EXPECT_EQ(ScriptForms::Decode['#'], 0xFF);
    // This is what lets the first bytes tell the forms apart: substituted Shift_JIS text cannot
    // begin with a stored "#" or "P" and so be taken for plain text or records.
    EXPECT_EQ(ScriptForms::Decode['P'], 0xFE);
}

TEST(ScriptForms, DetectsTheFormFromTheFirstBytes) {
    TempDir dir;
    struct Case {
        // A std::string with its length given, because the records case holds a NUL byte. Its
        // literal is split before "abc" so that those letters are not read as part of the hex
        // escape.
        std::string Bytes;
        int Form;
    };
    const Case cases[] = {
        {"#int x\r\n", 0},
        {std::string("PE\x03\x00" "abc", 7), 2},
        // A text file beginning with "PE" is read as records all the same.
        {"PERSON\r\n", 2},
        // A first line without "#" as its first byte: substituted.
        {" #int x\r\n", 1},
        {"hello\r\n#int x\r\n", 1},
        {"", 1},
        {"P", 1},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "s.scs", c.Bytes);
        std::FILE* f = std::fopen((dir / "s.scs").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ScriptForms::DetectForm(f), c.Form) << c.Bytes;
        // Detection has to leave the file at its start, whichever form it found.
        EXPECT_EQ(std::ftell(f), 0);
        std::fclose(f);
    }
}

// The 1030 bytes come back as pieces of 1023 and 7, and the CR LF is taken off the second piece
// only. With "ab", "bare", the empty line and "last" that makes six statements.
TEST(ReadStatement, TextLinesLoseTheirCrLfAndLongLinesAreSplit) {
    TempDir dir;
    const std::string longLine(1030, 'x');
    WriteFile(dir / "s.scs", "ab\r\nbare\n\r\n" + longLine + "\r\nlast");
    std::FILE* f = std::fopen((dir / "s.scs").c_str(), "rb");
    char buffer[2048];
    std::vector<std::string> lines;
    while (ReadStatement(buffer, kStatementCapacity, ScriptForms::kPlain, f) == ReadResult::Statement)
        lines.push_back(buffer);
    // At the end of the file the buffer is emptied, so the last line cannot be mistaken for a new
    // one.
    EXPECT_EQ(buffer[0], 0);
    std::fclose(f);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "ab");
    EXPECT_EQ(lines[1], "bare\n");  // a bare LF stays
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], std::string(1023, 'x'));
    EXPECT_EQ(lines[4], std::string(7, 'x'));
    EXPECT_EQ(lines[5], "last");  // no line end: read unchanged
}

TEST(ReadStatement, RecordsAreUnscrambledWithTheirOwnPosition) {
    TempDir dir;
    // Appends one record: a two-byte length, low byte first, then the scrambled text. The key
    // stream starts from the offset of the length field, not of the text, so it is applied before
    // the length is appended.
    auto record = [](std::string& file, const std::string& text) {
        std::string bytes = text;
        ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(),
                                    static_cast<std::uint32_t>(file.size()));
        file += static_cast<char>(bytes.size() & 0xFF);
        file += static_cast<char>(bytes.size() >> 8);
        file += bytes;
    };
    std::string file = "PE";
    record(file, "#int x");
    record(file, "#int x");  // the same text scrambles differently elsewhere
    // One below the end marker, and the longest text tried here. Its length is stored as the bytes
    // 0 and 1, so a reader that used the low byte alone would see an empty record.
    record(file, std::string(256, 'y'));
    // The first record starts at offset 2, with its text at 4; the second starts at 2 + 2 + 6 =
    // 10, with its text at 12.
    EXPECT_NE(file.substr(4, 6), file.substr(12, 6));
    file += std::string("\x01\x01", 2);  // 257: an end marker
    record(file, "after");
    // The length promises five bytes and two follow: the read has to report the end of the file,
    // not a short statement.
    file += std::string("\x05\x00" "ab", 4);  // cut short
    WriteFile(dir / "s.scs", file);

    std::FILE* f = std::fopen((dir / "s.scs").c_str(), "rb");
    // Steps over "PE" to the first record. Positions still count from the start of the file, so
    // that record is unscrambled with 2.
    std::fseek(f, 2, SEEK_SET);
    char buffer[2048];
    ASSERT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::Statement);
    EXPECT_STREQ(buffer, "#int x");
    ASSERT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::Statement);
    EXPECT_STREQ(buffer, "#int x");
    ASSERT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::Statement);
    EXPECT_EQ(std::string(buffer), std::string(256, 'y'));
    EXPECT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::EndMarker);
    // The marker has no text behind its two length bytes, and reading can go on right after it.
    ASSERT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::Statement);
    EXPECT_STREQ(buffer, "after");
    EXPECT_EQ(ReadStatement(buffer, kStatementCapacity, ScriptForms::kRecords, f), ReadResult::EndOfFile);
    EXPECT_EQ(buffer[0], 0);
    std::fclose(f);
}

// Words match whole and in either case, and "g" and "t" stand for "graphic" and "text". A third
// word can refine the code: "graphic layer" is 3, with "clear" 4, with "level" 5, with anything
// unknown still 3. A short form needs a known second word, so "t = 1" remains an assignment, 49.
TEST(Classify, GivesEveryCommandItsCode) {
    struct Case {
        std::vector<const char*> Tokens;
        int Code;
    };
    const Case cases[] = {
        {{"graphic", "draw"}, 2},        {{"g", "layer"}, 3},          {{"GRAPHIC", "Layer", "CLEAR"}, 4},
        {{"graphic", "layer", "level"}, 5}, {{"graphic", "layer", "x"}, 3}, {{"g", "effect"}, 6},
        {{"graphic", "cls"}, 7},         {{"graphic", "scroll"}, 8},   {{"graphic", "copy"}, 9},
        {{"graphic", "page"}, 10},       {{"graphic", "print"}, 11},   {{"graphic", "printc"}, 12},
        {{"graphic", "copy2"}, 13},      {{"graphic", "map"}, 56},     {{"exec"}, 14},
        {{"call", "1"}, 15},             {{"print", "\"a\""}, 16},     {{"printcr"}, 17},
        {{"text", "wait", "2"}, 18},     {{"t", "lwait"}, 19},         {{"text", "frame", "on"}, 20},
        {{"TEXT", "FRAME", "OFF"}, 21},  {{"text", "memo"}, 22},       {{"cls"}, 23},
        {{"music", "load"}, 24},         {{"music", "on"}, 25},        {{"music", "off"}, 26},
        {{"music", "effect"}, 27},       {{"pause", "3"}, 28},         {{"goto", "x"}, 29},
        {{"gosub", "x"}, 30},            {{"return"}, 31},             {{"key", "sense", "v"}, 32},
        {{"item", "0"}, 33},             {{"itemif", "x"}, 34},        {{"case", "1"}, 35},
        {{"caseif", "x"}, 36},           {{"default"}, 37},            {{"break", "menu"}, 38},
        {{"menu", "m"}, 39},             {{"if", "x"}, 40},            {{"Else"}, 41},
        {{"endif"}, 42},                 {{"elseif", "x"}, 43},        {{"restart"}, 44},
        {{"game", "clear"}, 45},         {{"opening", "clear"}, 46},   {{"END"}, 47},
        {{"end", "3"}, 47},              {{"init"}, 48},               {{"macro"}, 50},
        {{"endm"}, 51},                  {{"endmenu"}, 52},            {{"logo"}, 53},
        {{"staffroll"}, 54},             {{"startmenu"}, 55},
        // Everything else is an assignment or nothing.
        {{"x", "=", "1"}, 49},           {{"int", "x"}, 49},           {{":label"}, 49},
        {{"graphic", "bogus"}, 49},      {{"graphic"}, 49},            {{"text", "frame"}, 49},
        {{"break"}, 49},                 {{"key"}, 49},                {{"game"}, 49},
        {{"opening"}, 49},               {{"t", "=", "1"}, 49},        {{"gotox"}, 49},
        {{}, 49},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so slots past the token count hold empty strings and nothing of
        // the previous case.
        char tokens[kMaxTokens][kTokenCapacity] = {};
        // strcpy checks no bound: a word added to the table must be shorter than kTokenCapacity.
        for (std::size_t i = 0; i < c.Tokens.size(); ++i) std::strcpy(tokens[i], c.Tokens[i]);
        EXPECT_EQ(ClassifyTokens(tokens, static_cast<int>(c.Tokens.size())), c.Code)
            << (c.Tokens.empty() ? "" : c.Tokens[0]) << " " << (c.Tokens.size() > 1 ? c.Tokens[1] : "");
    }
}

// No digits give 0, so a caller cannot tell "abc" from "0". 4294967297 is 2^32 + 1, which leaves
// 1.
TEST(LeadingNumber, ReadsTheLeadingDigits) {
    EXPECT_EQ(LeadingNumber("42"), 42);
    EXPECT_EQ(LeadingNumber("12abc"), 12);
    EXPECT_EQ(LeadingNumber("abc"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("4294967297"), 1);  // wraps like 32-bit arithmetic
}
