// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/Reader.h"

#include <strings.h>

#include <cstring>

#include "interp/ScriptForms.h"
#include "platform/Bytes.h"

ReadResult ReadStatement(char* buffer, int capacity, int mode, std::FILE* stream) {
    if (mode != ScriptForms::kRecords) {
        if (!std::fgets(buffer, capacity, stream)) {
            buffer[0] = 0;
            return ReadResult::EndOfFile;
        }
        const std::size_t n = std::strlen(buffer);
        if (n >= 2 && buffer[n - 2] == '\r') buffer[n - 2] = 0;
        return ReadResult::Statement;
    }
    // record := uint16 length (little-endian), length scrambled bytes
    const long p = std::ftell(stream);
    std::uint8_t field[2];
    if (std::fread(field, 1, 2, stream) != 2) {
        buffer[0] = 0;
        return ReadResult::EndOfFile;
    }
    const int n = GetLE16(field);
    if (n > ScriptForms::kMaxRecordLength || n >= capacity) {
        buffer[0] = 0;
        return ReadResult::EndMarker;
    }
    if (std::fread(buffer, 1, static_cast<std::size_t>(n), stream) != static_cast<std::size_t>(n)) {
        buffer[0] = 0;
        return ReadResult::EndOfFile;
    }
    buffer[n] = 0;
    ScriptForms::ApplyKeyStream(reinterpret_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n),
                                static_cast<std::uint32_t>(p));
    return ReadResult::Statement;
}

void NormaliseLine(char* buffer, int mode) {
    if (mode == ScriptForms::kSubstituted)
        for (unsigned char* p = reinterpret_cast<unsigned char*>(buffer); *p; ++p) *p = ScriptForms::Decode[*p];
    // The comment goes first: cutting it changes no blank before it.
    if (char* semicolon = std::strchr(buffer, ';')) *semicolon = 0;
    std::size_t skip = 0;
    while (buffer[skip] == ' ' || buffer[skip] == '\t') ++skip;
    if (skip) std::memmove(buffer, buffer + skip, std::strlen(buffer + skip) + 1);
    if (buffer[0] == '#') {
        skip = 1;
        while (buffer[skip] == ' ' || buffer[skip] == '\t') ++skip;
        if (skip > 1) std::memmove(buffer + 1, buffer + skip, std::strlen(buffer + skip) + 1);
    }
}

// One token per call. With i the scan position and S the token's start:
//   inside quotes everything up to the closing quote belongs to the token;
//   a lead byte takes its trail byte along;
//   ")" "+" "-" end the token before them, or are a token of their own;
//   "(" likewise; "=" (not after "<" or ">"), "<" end the token before them;
//   ">" ends the token after itself; a separator ends the token, and a comma
//   right after it is taken along and reported.
int StatementTokenizer::NextToken(const char* text, const char** token, int* comma) {
    if (text) {
        const std::size_t n = strnlen(text, kCapacity - 1);
        std::memcpy(Text, text, n);
        Text[n] = 0;
        Start = 0;
        PendingComma = 0;
    }
    auto emit = [&](int begin, int end, int next, int flag) {
        *token = Text + begin;
        *comma = flag;
        PendingComma = 0;
        Start = next;
        return end - begin;
    };
    bool quoted = false;
    int i = Start;
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c == 0) break;
        if (quoted) {
            if (c == '"') quoted = false;
            ++i;
            continue;
        }
        if (c == '"') {
            quoted = true;
            ++i;
            continue;
        }
        if (c == ',') PendingComma = 1;
        if (IsLeadByte(c)) {
            i += Text[i + 1] ? 2 : 1;
            continue;
        }
        if (c == ')' || c == '+' || c == '-') {
            if (i > Start) return emit(Start, i, i, PendingComma);
            if (Text[i + 1] == ',') return emit(i, i + 1, i + 2, 1);
            return emit(i, i + 1, i + 1, PendingComma);
        }
        if (c == '(') {
            if (i > Start) return emit(Start, i, i, PendingComma);
            return emit(i, i + 1, i + 1, PendingComma);
        }
        if (c == '=' && i > Start && Text[i - 1] != '<' && Text[i - 1] != '>') return emit(Start, i, i, PendingComma);
        if (c == '<' && i > Start) return emit(Start, i, i, PendingComma);
        if (c == '>' && i > Start) return emit(Start, i + 1, i + 1, PendingComma);
        if (c == ' ' || c == ',' || c == '\t') {
            if (i == Start) {
                Start = ++i;
                continue;
            }
            if (Text[i + 1] == ',') return emit(Start, i, i + 2, 1);
            return emit(Start, i, i + 1, PendingComma);
        }
        ++i;
    }
    if (i == Start) return -1;
    return emit(Start, i, i, PendingComma);
}

std::int32_t LeadingNumber(const char* text) {
    std::uint32_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
    return static_cast<std::int32_t>(value);
}
