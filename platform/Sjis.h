// SPDX-License-Identifier: GPL-3.0-or-later
// Shift_JIS as bytes: which byte starts a two-byte character, and cutting a
// text to fit a fixed field without splitting a character.
#pragma once
#include <cstring>

// 0x81-0x9F and 0xE0-0xFC start a two-byte character.
constexpr bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// How many of the n bytes of text fit in capacity - 1 bytes without
// splitting a two-byte character (a lead byte as the last of the n bytes
// counts as one character).
inline int FitLength(const char* text, int n, int capacity) {
    if (n < capacity) return n < 0 ? 0 : n;
    int i = 0;
    while (i < n) {
        const int step = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < n ? 2 : 1;
        if (i + step > capacity - 1) break;
        i += step;
    }
    return i;
}

// Copies n bytes of text into out (capacity bytes, at least 1), cut to fit,
// NUL-terminated.
inline void CopyCut(char* out, int capacity, const char* text, int n) {
    const int m = FitLength(text, n, capacity);
    std::memcpy(out, text, static_cast<std::size_t>(m));
    out[m] = 0;
}
