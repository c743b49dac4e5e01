// The statement reader: one statement from the script file, its
// normalisation, the tokenizer and the command codes.
//
//   statement  := "#" blanks* command | text-line
//   command    := token { separator token }       separators: blank, tab, ","
//   ";" starts a comment anywhere (inside quotes too).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Capacity of a statement as read: 1023 bytes and the NUL. A longer line is
// read as two statements.
constexpr int kStatementCapacity = 1024;
constexpr int kMaxTokens = 40;
constexpr int kTokenCapacity = 128;  // 127 bytes and the NUL

enum class ReadResult {
    Statement,  // buffer holds the statement
    EndOfFile,  // nothing could be read; buffer is empty
    EndMarker,  // a record length above 256 (form 2); buffer is empty
};

// Reads the next statement of the given form (ScriptForms) into buffer
// (capacity bytes, at least kStatementCapacity when the form is 2). Text
// forms: one line with its CR LF removed. Records: one record, unscrambled.
ReadResult ReadStatement(char* buffer, int capacity, int mode, std::FILE* stream);

// Undoes the substitution (form 1), drops blanks before the text and after a
// leading "#", and cuts the text at the first ";".
void NormaliseLine(char* buffer, int mode);

inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The tokenizer. One statement at a time: Start copies the text, Next returns
// its tokens one by one. Quoted text (quotes included) is one token; ")",
// "+", "-" and "(" stand alone; "=", "<" and ">" end the token before them
// ("<>", "<=", ">=" need blanks to stand alone; ">" stays with a name).
class StatementTokenizer {
public:
    static constexpr int kCapacity = 2048;

    // NextToken(text, ...) begins a new statement; NextToken(nullptr, ...)
    // continues it. Returns the token's length (its bytes at *token, not
    // NUL-terminated) or -1 when there are no more; comma is 1 when the token
    // was followed by a comma. The separators are always blank, "," and tab.
    int NextToken(const char* text, const char** token, int* comma);

private:
    char Text[kCapacity] = {};
    int Start = 0;       // where the next token begins
    int PendingComma = 0;
};

// Command codes: the statement forms and what runs them.
enum CommandCode : int {
    kGraphicDraw = 2,         // graphic draw page, "file"
    kGraphicLayer = 3,        // graphic layer page, layer, "file", x, y
    kGraphicLayerClear = 4,   // graphic layer clear page
    kGraphicLayerLevel = 5,   // graphic layer level page, layer, level
    kGraphicEffect = 6,       // graphic effect dst, src, type, mode
    kGraphicCls = 7,          // graphic cls page, colour
    kGraphicScroll = 8,       // graphic scroll dst src tilt|slide step [l t r b]
    kGraphicCopy = 9,         // graphic copy dst src
    kGraphicPage = 10,        // graphic page p, q, x, y, w, h
    kGraphicPrint = 11,       // graphic print page y x "text"
    kGraphicPrintc = 12,      // graphic printc page y "text"
    kGraphicCopy2 = 13,       // graphic copy2 dst, dx, dy, src, sx, sy, w, h
    kExec = 14,               // no effect
    kCall = 15,               // call n: a scene of the main window
    kPrint = 16,              // print "text": a text line
    kPrintcr = 17,            // printcr: a page end
    kTextWait = 18,           // text wait n: typing delay n x 18 ms
    kTextLwait = 19,          // text lwait n: pause after transitions n x 18 ms
    kTextFrameOn = 20,        // text frame on
    kTextFrameOff = 21,       // text frame off
    kTextMemo = 22,           // no effect
    kCls = 23,                // cls: clear the message page
    kMusicLoad = 24,          // music load "name"
    kMusicOn = 25,            // music on
    kMusicOff = 26,           // music off seconds
    kMusicEffect = 27,        // music effect n
    kPause = 28,              // pause n: sleep n x 18 ms
    kGoto = 29,               // goto label
    kGosub = 30,              // gosub label
    kReturn = 31,             // return
    kKeySense = 32,           // key sense variable: wait for a click
    kItem = 33,               // item "text" | item 0
    kItemIf = 34,             // itemif condition ["text"]
    kCase = 35,               // case n
    kCaseIf = 36,             // caseif condition
    kDefault = 37,            // default
    kBreakMenu = 38,          // break menu
    kMenu = 39,               // menu name
    kIf = 40,                 // if condition [goto label | gosub label | return]
    kElse = 41,               // else
    kEndif = 42,              // endif
    kElseif = 43,             // elseif condition
    kRestart = 44,            // restart n: the end procedure
    kGameClear = 45,          // game clear
    kOpeningClear = 46,       // opening clear
    kEnd = 47,                // END n: the end procedure
    kInit = 48,               // init: the system flags file
    kAssignment = 49,         // name = expression, or nothing
    kMacro = 50,              // no effect
    kEndm = 51,               // no effect
    kEndmenu = 52,            // endmenu
    kLogo = 53,               // logo
    kStaffroll = 54,          // staffroll
    kStartmenu = 55,          // startmenu: the title menu
    kGraphicMap = 56,         // graphic map "file", variable: wait for a region
};

// The command code of a split statement (tokens compared without regard to
// letter case; "g" stands for "graphic" and "t" for "text").
int ClassifyTokens(const char (*tokens)[kTokenCapacity], int count);

// A decimal number at the start of text (its leading digits; 0 when it does
// not begin with a digit), wrapping like 32-bit arithmetic.
std::int32_t LeadingNumber(const char* text);
