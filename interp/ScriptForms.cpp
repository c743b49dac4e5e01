// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/ScriptForms.h"

namespace ScriptForms {

namespace {

// The substitution pairs the bytes that may change, in ascending order, with
// the bytes they may become, in a fixed scattered order (index i * 97 + 41
// modulo 251; 251 is prime, so every target is taken once). Sources exclude
// NUL, LF, CR and the two bytes that stand for "#" and "P"; targets exclude
// NUL, LF, CR, "#" and "P".
constexpr bool Fixed(std::size_t b) { return b == 0 || b == '\n' || b == '\r'; }
constexpr int kHashSource = 0xFF;  // stored as "#"
constexpr int kPSource = 0xFE;     // stored as "P"

constexpr std::array<std::uint8_t, 256> MakeEncode() {
    std::array<std::uint8_t, 256> table{};
    std::size_t sources[256] = {}, targets[256] = {};
    std::size_t ns = 0, nt = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        if (Fixed(b)) {
            table[b] = static_cast<std::uint8_t>(b);
            continue;
        }
        if (b != kHashSource && b != kPSource) sources[ns++] = b;
        if (b != '#' && b != 'P') targets[nt++] = b;
    }
    for (std::size_t i = 0; i < ns; ++i) table[sources[i]] = static_cast<std::uint8_t>(targets[(i * 97 + 41) % nt]);
    table[kHashSource] = '#';
    table[kPSource] = 'P';
    return table;
}

constexpr std::array<std::uint8_t, 256> Invert(const std::array<std::uint8_t, 256>& t) {
    std::array<std::uint8_t, 256> inverse{};
    for (std::size_t b = 0; b < 256; ++b) inverse[t[b]] = static_cast<std::uint8_t>(b);
    return inverse;
}

constexpr std::array<std::uint8_t, 256> kEncode = MakeEncode();
constexpr std::array<std::uint8_t, 256> kDecode = Invert(kEncode);

constexpr bool IsPermutation(const std::array<std::uint8_t, 256>& t) {
    bool seen[256] = {};
    for (std::size_t b = 0; b < 256; ++b) {
        if (seen[t[b]]) return false;
        seen[t[b]] = true;
    }
    return true;
}
static_assert(IsPermutation(kEncode));
static_assert(kEncode[0] == 0 && kEncode['\r'] == '\r' && kEncode['\n'] == '\n');
static_assert(kEncode['#'] != '#' && kDecode['#'] == kHashSource && kDecode['P'] == kPSource);

}  // namespace

const std::array<std::uint8_t, 256> Encode = kEncode;
const std::array<std::uint8_t, 256> Decode = kDecode;

void ApplyKeyStream(std::uint8_t* bytes, std::size_t n, std::uint32_t recordPos) {
    std::uint32_t state = recordPos | 1u;
    for (std::size_t i = 0; i < n; ++i) {
        state *= kKeyMultiplier;
        bytes[i] ^= static_cast<std::uint8_t>(state & 0xFF);
    }
}

int DetectForm(std::FILE* stream) {
    int form = kPlain;
    char head[3] = {};
    std::fseek(stream, 0, SEEK_SET);
    if (std::fread(head, 1, 2, stream) == 2 && head[0] == 'P' && head[1] == 'E') {
        form = kRecords;
    } else {
        std::fseek(stream, 0, SEEK_SET);
        const int first = std::fgetc(stream);
        if (first != '#') form = kSubstituted;
    }
    std::fseek(stream, 0, SEEK_SET);
    return form;
}

}  // namespace ScriptForms
