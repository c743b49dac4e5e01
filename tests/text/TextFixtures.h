// SPDX-License-Identifier: GPL-3.0-or-later
// Small glyph files and helpers for the text tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "platform/Bitmap.h"
#include "tests/support/TestSupport.h"
#include "text/Glyphs.h"

namespace textfixtures {

// A glyph file of count records, each filled by fill(index, record).
inline void WriteGlyphFile(const std::string& path, int count,
                           const std::function<void(int, std::uint8_t*)>& fill) {
    std::string bytes(static_cast<std::size_t>(count) * Glyphs::kRecordBytes, '\0');
    for (int g = 0; g < count; ++g) {
        const auto at = static_cast<std::size_t>(g * Glyphs::kRecordBytes);
        fill(g, reinterpret_cast<std::uint8_t*>(&bytes[at]));
    }
    testsupport::WriteFile(path, bytes);
}

// Sets one 4-bit pixel of a plane (left pixel of a byte in its low nibble).
inline void SetPixel(std::uint8_t* plane, int x, int y, int value) {
    std::uint8_t& b = plane[10 * y + x / 2];
    if (x & 1) b = static_cast<std::uint8_t>((b & 0x0F) | value << 4);
    else b = static_cast<std::uint8_t>((b & 0xF0) | value);
}

// Marker glyphs: record g leaves the picture (shade 15, ink 0) except for one
// white pixel at (g % 20, g / 20 % 20), so a drawn cell tells its record.
inline void WriteMarkerFile(const std::string& path, int count = Glyphs::kRecordCount) {
    WriteGlyphFile(path, count, [](int g, std::uint8_t* r) {
        std::memset(r, 0xFF, Glyphs::kPlaneBytes);
        SetPixel(r + Glyphs::kPlaneBytes, g % 20, g / 20 % 20, 15);
    });
}

// The Shift_JIS character of record g for g in 0..93 (JIS row 1).
inline std::string CharOfIndex(int g) {
    unsigned char s1, s2;
    Glyphs::JisToSjis(1, g + 1, s1, s2);
    return std::string{static_cast<char>(s1), static_cast<char>(s2)};
}

inline bool IsWhite(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + 3 * x;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// The marker record drawn in the 20 x 20 cell at (x, y) of a bitmap, -1 if none.
inline int MarkerAt(const TBitmap& b, int x, int y) {
    for (int dy = 0; dy < 20; ++dy)
        for (int dx = 0; dx < 20; ++dx) {
            if (x + dx < 0 || y + dy < 0 || x + dx >= b.Width() || y + dy >= b.Height()) continue;
            if (IsWhite(b, x + dx, y + dy)) return dy * 20 + dx;
        }
    return -1;
}

inline void FillBitmap(TBitmap& b, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
    for (int y = 0; y < b.Height(); ++y) {
        std::uint8_t* p = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
}

}  // namespace textfixtures
