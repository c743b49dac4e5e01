// SPDX-License-Identifier: GPL-3.0-or-later
// The hero's names and how story text takes them: the story is written with
// the default names (DefaultNames.h), and each text line gets the names the
// reader chose in their place.
#pragma once
#include <cstdint>

// Six Shift_JIS fields of 15 bytes and a NUL, stored as one 96-byte block in
// save slots.
struct THeroNames {
    static constexpr int kFieldCapacity = 16;
    char FamilyNameKana[kFieldCapacity];
    char GivenNameKana[kFieldCapacity];
    char FamilyNameKanji[kFieldCapacity];
    char GivenNameKanji[kFieldCapacity];
    char GivenNameSpelled[kFieldCapacity];
    char GivenNameStutter[kFieldCapacity];
};
static_assert(sizeof(THeroNames) == 96);

// The default names in every field.
void SetDefaultNames(THeroNames& names);

// True when every field holds a name the message window can show wherever a
// line takes it: two-byte characters only up to its NUL within the field. A
// half-width byte would end the program at the first line that shows it, and
// a lead byte just before the NUL would pair with the line's next byte.
bool HeroNamesPrintable(const THeroNames& names);

// First byte position of the n bytes of pattern in text, or -1. Bytes are
// compared, so a match may start on a trail byte.
int FindText(const char* text, const char* pattern, int n);

// Replaces the first occurrence of pattern in the NUL-terminated text held
// in a buffer of capacity bytes. Returns text, or nullptr when pattern is
// empty or absent (text is then unchanged); a result that does not fit is
// cut after its last whole character.
char* ReplaceText(char* text, int capacity, const char* pattern, const char* replacement);

// The reader's names in place of the default ones, in the combinations the
// story uses: the kana given name (then the kanji one), or the kanji family
// name (then both kanji names), or the stuttered name, or the kanji given
// name twice, or else the spelled-out one.
void SubstituteHeroNames(char* text, int capacity, const THeroNames& names);
