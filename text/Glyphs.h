// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph drawing: the glyph file "gothic2.dat" and the index of a Shift_JIS
// character in it.
//
// The file is a flat array of 400-byte records, no header. Record g holds two
// 20 x 20 planes of 4-bit pixels, 10 bytes a row, top row first, the left
// pixel of a byte in its low nibble:
//   bytes   0..199  shade plane A (15 leaves the picture, 0 blackens it)
//   bytes 200..399  ink plane B   (0 leaves the picture, 15 whitens it)
// Records follow JIS X 0208 row by row, 94 cells a row, without the empty
// rows 9 to 15; the 7150 records end with the last character EA A4.
#pragma once
#include <cstdint>
#include <cstdio>

#include "platform/Sjis.h"

class TBitmap;

namespace Glyphs {

constexpr int kCell = 20;          // a glyph is kCell x kCell pixels
constexpr int kPlaneBytes = 200;   // 20 rows of 10 bytes
constexpr int kRecordBytes = 400;  // shade plane, then ink plane
constexpr int kRecordCount = 7150;
constexpr long kFileBytes = static_cast<long>(kRecordBytes) * kRecordCount;

// Byte levels of the 4-bit pixel values, by glyph style: 0 normal text,
// 1 a choice item with its flag set (same as 0), 2 a highlighted item.
extern const std::uint8_t GlyphLevels[3][16];

using ::IsLeadByte;

// The JIS X 0208 code (row byte << 8 | cell byte) of a Shift_JIS pair, or 0
// when the lead byte is no lead byte below F0 or the trail byte no trail byte.
int JisCode(unsigned s1, unsigned s2);

// The record number of a Shift_JIS pair; negative (-3135) for code 0.
int GlyphIndex(unsigned s1, unsigned s2);

// Shift_JIS bytes of a JIS X 0208 row (1..94) and cell (1..94).
void JisToSjis(int row, int cell, unsigned char& s1, unsigned char& s2);

// The record number of JIS X 0208 row and cell (1..94), by the same rule.
int IndexOfJis(int row, int cell);

// Reads record index of file into the two planes. A missing file, a negative
// index or a record (or part of one) past the file's end gives zero bytes:
// nothing of an earlier read is ever left in the planes.
void ReadGlyph(std::FILE* file, int index, std::uint8_t (&shade)[kPlaneBytes], std::uint8_t (&ink)[kPlaneBytes]);

// The glyph over a cell: for every pixel and channel v of the top-left
// 20 x 20 of background, r = ScreenTable[ink level][MulTable[shade level][v]]
// is written into background and into glyph. Styles outside 0..2 draw as 0.
// Both bitmaps must be 24-bit and at least 20 x 20.
void DrawGlyphCell(const std::uint8_t (&shade)[kPlaneBytes], const std::uint8_t (&ink)[kPlaneBytes], int style,
                   TBitmap& background, TBitmap& glyph);

}  // namespace Glyphs
