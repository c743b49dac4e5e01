// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/NameEntry.h"

#include <cstring>
#include <string>

#include "platform/Sjis.h"

namespace {

// Reduces typed Shift_JIS text to one range of two-byte characters and builds two variants of a
// given name. Both filters run the same in-place loop and differ only in their code range, while
// both builders assemble a string and cut it into the caller's buffer. No state is kept between
// calls.
constexpr const char* kComma = "\x81\x41";  // "、"

// Small kana that join the character before them: ぁ ぃ ぅ ぇ ぉ っ ゃ ゅ ょ.
bool IsSmallKana(unsigned char a, unsigned char b) {
    static const unsigned char small[] = {0x9F, 0xA1, 0xA3, 0xA5, 0xA7, 0xC1, 0xE1, 0xE3, 0xE5};
    if (a != 0x82) return false;
    for (unsigned char s : small)
        if (b == s) return true;
    return false;
}

char* Keep(char* text, unsigned lo, unsigned hi) {
    unsigned char* in = reinterpret_cast<unsigned char*>(text);
    unsigned char* out = in;
    while (*in) {
        // Half-width katakana (0xA1..0xDF) lie between the two lead-byte ranges, so they count as
        // one byte and are dropped.
        const bool lead = (*in >= 0x81 && *in <= 0x9F) || (*in >= 0xE0 && *in <= 0xFC);
        if (lead && in[1]) {
            const unsigned c = static_cast<unsigned>(in[0] << 8 | in[1]);
            if (c >= lo && c <= hi) {
                *out++ = in[0];
                *out++ = in[1];
            }
            in += 2;
        } else {
            ++in;  // a one-byte character, or a lead byte the text ends after
        }
    }
    *out = 0;
    return text;
}

void CopyOut(const std::string& s, char* out, int capacity) {
    CopyCut(out, capacity, s.data(), static_cast<int>(s.size()));
}

}  // namespace

const ButtonScreen kNameEntryButtons = {
    "name1.sga", "name2.sga", 2, {{170, 260, 470, 320}, {160, 330, 480, 390}}, {0, 0},
};

int NameBoxLeft(int box) { return box % 2 == 0 ? 210 : 370; }
int NameBoxTop(int box) { return box < 2 ? 120 : 190; }

char* KeepKana(char* text) { return Keep(text, 0x829F, 0x82F1); }
char* KeepKanji(char* text) { return Keep(text, 0x889F, 0xEAA4); }

void SpellGivenName(const char* kana, char* out, int capacity) {
    const auto* g = reinterpret_cast<const unsigned char*>(kana);
    const std::size_t n = std::strlen(kana);
    std::string s;
    // Steps in pairs, so kana must hold only two-byte characters, as KeepKana leaves it. きゃく
    // becomes きゃ、く: the small ゃ takes no comma before it.
    for (std::size_t i = 0; i < n; i += 2) {
        s.append(kana + i, std::min<std::size_t>(2, n - i));
        // g[i + 3] is at most the terminator.
        if (i + 2 < n && !IsSmallKana(g[i + 2], g[i + 3])) s += kComma;
    }
    CopyOut(s, out, capacity);
}

void StutterGivenName(const char* kana, const char* kanji, char* out, int capacity) {
    // An empty kana name gives just the comma and the kanji.
    std::string s(kana, std::min<std::size_t>(2, std::strlen(kana)));
    s += kComma;
    s += kanji;
    CopyOut(s, out, capacity);
}
