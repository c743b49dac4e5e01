// SPDX-License-Identifier: GPL-3.0-or-later
// The hero's default names as Shift_JIS bytes. Story text is written with
// them; the text hand-over replaces them by the names the reader chose.
#pragma once

namespace DefaultNames {
inline constexpr char FamilyNameKana[] = "\x82\xbd\x82\xa9\x82\xcd\x82\xb5";             // たかはし
inline constexpr char GivenNameKana[] = "\x82\xbd\x82\xeb\x82\xa4";                      // たろう
inline constexpr char FamilyNameKanji[] = "\x8d\x82\x8b\xb4";                            // 高橋
inline constexpr char GivenNameKanji[] = "\x91\xbe\x98\x59";                             // 太郎
inline constexpr char GivenNameSpelled[] = "\x82\xbd\x81\x41\x82\xeb\x81\x41\x82\xa4";  // た、ろ、う
inline constexpr char GivenNameStutter[] = "\x82\xbd\x81\x41\x91\xbe\x98\x59";          // た、太郎
}  // namespace DefaultNames
