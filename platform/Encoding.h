// SPDX-License-Identifier: GPL-3.0-or-later
// Shift_JIS (code page 932) <-> UTF-8 through iconv. Game text is Shift_JIS
// bytes; everything the toolkit shows (captions, message boxes) is UTF-8.
#pragma once
#include <string>
#include <string_view>

// Bytes that do not convert are replaced by "?"; conversion never fails.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
