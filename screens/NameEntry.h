// SPDX-License-Identifier: GPL-3.0-or-later
// The name entry's rules: what each box keeps, where it lies, and the two
// names made from the given name. Text is Shift_JIS.
#pragma once
#include <cstdint>

#include "screens/ButtonScreens.h"

constexpr int kNameBoxCount = 4;
constexpr int kNameBoxWidth = 128, kNameBoxHeight = 32;
constexpr int kNameBoxBytes = 8;  // four full-width characters
extern const ButtonScreen kNameEntryButtons;  // 0: the defaults back, 1: confirm
constexpr int kNameDefaultsButton = 0, kNameConfirmButton = 1;

// Box i (0 kana family, 1 kana given, 2 kanji family, 3 kanji given):
// its position on the picture.
int NameBoxLeft(int box);
int NameBoxTop(int box);
// Whether box i takes kana (else kanji).
inline bool NameBoxTakesKana(int box) { return box < 2; }

// Filter text in place and return it: KeepKana keeps hiragana ぁ..ん
// (0x829F..0x82F1), KeepKanji level 1 and 2 kanji 亜..熙 (0x889F..0xEAA4);
// every other character goes (two bytes after a lead byte, else one).
char* KeepKana(char* text);
char* KeepKanji(char* text);

// The kana given name spelled out, "、" between its syllables (small kana
// stay with the one before); out holds capacity bytes, cut on a character.
void SpellGivenName(const char* kana, char* out, int capacity);
// The first kana character, "、", then the kanji given name.
void StutterGivenName(const char* kana, const char* kanji, char* out, int capacity);
