// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/HeroNames.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Sjis.h"
#include "text/DefaultNames.h"

// snprintf ends each field with a NUL and would cut a name longer than 15 bytes.
void SetDefaultNames(THeroNames& n) {
    std::snprintf(n.FamilyNameKana, sizeof n.FamilyNameKana, "%s", DefaultNames::FamilyNameKana);
    std::snprintf(n.GivenNameKana, sizeof n.GivenNameKana, "%s", DefaultNames::GivenNameKana);
    std::snprintf(n.FamilyNameKanji, sizeof n.FamilyNameKanji, "%s", DefaultNames::FamilyNameKanji);
    std::snprintf(n.GivenNameKanji, sizeof n.GivenNameKanji, "%s", DefaultNames::GivenNameKanji);
    std::snprintf(n.GivenNameSpelled, sizeof n.GivenNameSpelled, "%s", DefaultNames::GivenNameSpelled);
    std::snprintf(n.GivenNameStutter, sizeof n.GivenNameStutter, "%s", DefaultNames::GivenNameStutter);
}

// Walks the struct as one run of 16-byte fields, which relies on it having no padding. An empty
// field passes.
bool HeroNamesPrintable(const THeroNames& names) {
    const auto* fields = reinterpret_cast<const unsigned char*>(&names);
    for (std::size_t f = 0; f < sizeof names / THeroNames::kFieldCapacity; ++f) {
        const unsigned char* field = fields + f * THeroNames::kFieldCapacity;
        int i = 0;
        // The message window's rule: a character is a lead byte and the byte
        // after it; any other byte is half-width.
        while (i < THeroNames::kFieldCapacity && field[i] != 0) {
            if (!IsLeadByte(field[i]) || i + 1 >= THeroNames::kFieldCapacity || field[i + 1] == 0) return false;
            i += 2;
        }
        // Seven characters take 14 bytes and leave room for the NUL; an eighth brings i to 16 and
        // the field fails.
        if (i >= THeroNames::kFieldCapacity) return false;  // no NUL within the field
    }
    return true;
}

int FindText(const char* text, const char* pattern, int n) {
    if (!text || !pattern || n <= 0) return -1;
    const int len = static_cast<int>(std::strlen(text));
    // The bound keeps memcmp inside the text; a pattern longer than the text never enters the
    // loop. The pattern must hold at least n bytes.
    for (int i = 0; i + n <= len; ++i)
        if (std::memcmp(text + i, pattern, static_cast<std::size_t>(n)) == 0) return i;
    return -1;
}

char* ReplaceText(char* text, int capacity, const char* pattern, const char* replacement) {
    if (!text || !pattern || !*pattern || capacity <= 0) return nullptr;
    const int plen = static_cast<int>(std::strlen(pattern));
    const int pos = FindText(text, pattern, plen);
    if (pos < 0) return nullptr;
    // The result is put together apart from the buffer, because the tail is still read from text
    // and a longer name would overwrite it. The replacement must not be null.
    std::string result(text, static_cast<std::size_t>(pos));
    result += replacement;
    result += text + pos + plen;
    CopyCut(text, capacity, result.data(), static_cast<int>(result.size()));
    return text;
}

// The conditions do the replacing themselves: the first pattern found picks the branch, and the
// later ones are not tried. The stuttered name has to come before the kanji given name, since its
// bytes end with that name and the shorter pattern would otherwise match inside it.
void SubstituteHeroNames(char* text, int capacity, const THeroNames& names) {
    auto replace = [&](const char* pattern, const char* name) {
        return ReplaceText(text, capacity, pattern, name) != nullptr;
    };
    if (replace(DefaultNames::GivenNameKana, names.GivenNameKana)) {
        replace(DefaultNames::GivenNameKanji, names.GivenNameKanji);
    } else if (replace(DefaultNames::FamilyNameKanji, names.FamilyNameKanji)) {
        replace(DefaultNames::GivenNameKanji, names.GivenNameKanji);
        // ReplaceText changes one occurrence a call, so this second call reaches a family name
        // that stands twice in the line.
        replace(DefaultNames::FamilyNameKanji, names.FamilyNameKanji);
    } else if (replace(DefaultNames::GivenNameStutter, names.GivenNameStutter)) {
    } else if (replace(DefaultNames::GivenNameKanji, names.GivenNameKanji)) {
        replace(DefaultNames::GivenNameKanji, names.GivenNameKanji);
    } else {
        replace(DefaultNames::GivenNameSpelled, names.GivenNameSpelled);
    }
}
