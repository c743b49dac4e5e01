// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "platform/Sjis.h"

// Capacity of a statement as read: 1023 bytes and the NUL. A longer line is
// read as two statements.
constexpr int kStatementCapacity = 1024;
constexpr int kMaxTokens = 40;
constexpr int kTokenCapacity = 128;  // 127 bytes and the NUL
// Script time values count in units of 18 ms.
constexpr std::uint32_t kScriptTimeUnit = 18;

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

// Command codes: the statement forms, as the pre-scan and the skipping rules
// know them. Their words and handlers are the command table (Commands.cpp).
enum CommandCode : int {
    kGraphicDraw = 2,
    kGraphicLayer = 3,
    kGraphicLayerClear = 4,
    kGraphicLayerLevel = 5,
    kGraphicEffect = 6,
    kGraphicCls = 7,
    kGraphicScroll = 8,
    kGraphicCopy = 9,
    kGraphicPage = 10,
    kGraphicPrint = 11,
    kGraphicPrintc = 12,
    kGraphicCopy2 = 13,
    kExec = 14,
    kCall = 15,
    kPrint = 16,
    kPrintcr = 17,
    kTextWait = 18,
    kTextLwait = 19,
    kTextFrameOn = 20,
    kTextFrameOff = 21,
    kTextMemo = 22,
    kCls = 23,
    kMusicLoad = 24,
    kMusicOn = 25,
    kMusicOff = 26,
    kMusicEffect = 27,
    kPause = 28,
    kGoto = 29,
    kGosub = 30,
    kReturn = 31,
    kKeySense = 32,
    kItem = 33,
    kItemIf = 34,
    kCase = 35,
    kCaseIf = 36,
    kDefault = 37,
    kBreakMenu = 38,
    kMenu = 39,
    kIf = 40,
    kElse = 41,
    kEndif = 42,
    kElseif = 43,
    kRestart = 44,
    kGameClear = 45,
    kOpeningClear = 46,
    kEnd = 47,
    kInit = 48,
    kAssignment = 49,
    kMacro = 50,
    kEndm = 51,
    kEndmenu = 52,
    kLogo = 53,
    kStaffroll = 54,
    kStartmenu = 55,
    kGraphicMap = 56,

};

// The command code of a split statement (tokens compared without regard to
// letter case; "g" stands for "graphic" and "t" for "text").
int ClassifyTokens(const char (*tokens)[kTokenCapacity], int count);

// A decimal number at the start of text (its leading digits; 0 when it does
// not begin with a digit), wrapping like 32-bit arithmetic.
std::int32_t LeadingNumber(const char* text);
