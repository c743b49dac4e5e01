// SPDX-License-Identifier: GPL-3.0-or-later
// Small picture files made in memory for the picture tests: hand-coded bit
// streams, BMP files and pixel helpers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"
#include "tests/support/TestSupport.h"

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

// A bit stream written least significant bit first, as the decoder reads it.
class Stream {
public:
    Stream& Put(unsigned value, int bits);
    // One 2x2 block: the mode and, for modes 1..7, its four values.
    Stream& Block(int mode, unsigned v0 = 0, unsigned v1 = 0, unsigned v2 = 0, unsigned v3 = 0);
    // n blocks of mode 7 with the same raw value.
    Stream& Raw(int n, unsigned value);
    Bytes Data() const;

private:
    Bytes Out;
    std::uint64_t Pending = 0;
    int Count = 0;
};

// An own-format file: header and bit stream.
Bytes OwnPicture(int type, int width, int height, const Bytes& stream, int offsetX = 0, int offsetY = 0);
// A picture whose every sample of every plane is value (mode 7 blocks).
Bytes FlatPicture(int type, int width, int height, unsigned value, int offsetX = 0, int offsetY = 0);

// A BMP with alpha: bgr holds 3 x w x h bytes and alpha w x h bytes, both
// bottom row first.
Bytes AlphaBmp(int width, int height, const Bytes& bgr, const Bytes& alpha, int offsetX = 0, int offsetY = 0);
// A plain 24-bit BMP filled with one colour (0xRRGGBB), rows padded to 4.
Bytes Bmp24(int width, int height, std::uint32_t colour);

// A palette BMP of 1, 4 or 8 bits whose every pixel is colour (0xRRGGBB).
Bytes BmpIndexed(int bits, int width, int height, std::uint32_t colour);

// A reproducible RGBA image; smooth enough to use every block mode.
RgbaImage TestImage(int width, int height, unsigned seed, bool alpha);

// The pixel at column x, line up from the bottom, as 0xRRGGBB; -1 outside.
long PixelUp(TBitmap& b, int x, int lineUp);
// The same with the line counted from the top.
inline long PixelTop(TBitmap& b, int x, int y) { return PixelUp(b, x, b.Height() - 1 - y); }

// A picture folder: BGraphic's image and data folders point into a fresh
// temporary folder while the object lives.
class PictureFolder {
public:
    PictureFolder();
    ~PictureFolder();
    void Write(const std::string& name, const Bytes& data) const;
    std::string Path(const std::string& name) const { return Dir / name; }
    const std::string& Root() const { return Dir.Path(); }

private:
    testsupport::TempDir Dir;
};

}  // namespace fixtures
