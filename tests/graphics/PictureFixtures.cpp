// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/graphics/PictureFixtures.h"

#include <cstddef>
#include <cstring>

namespace fixtures {

// Bits go in from the lowest up and collect in Pending until a byte is full; bits of value above
// the given width are dropped. Put(5, 3) followed by Put(100, 7) writes the byte 0x25 and leaves
// two set bits pending.
Stream& Stream::Put(unsigned value, int bits) {
    for (int i = 0; i < bits; ++i) {
        Pending |= static_cast<std::uint64_t>((value >> i) & 1) << Count;
        if (++Count == 8) {
            Out.push_back(static_cast<std::uint8_t>(Pending));
            Pending = 0;
            Count = 0;
        }
    }
    return *this;
}

// mode indexes ModeBits, so it must be 0 to 7. The values go in as coded: the reference sample and
// the mode's bias are added only when decoding.
Stream& Stream::Block(int mode, unsigned v0, unsigned v1, unsigned v2, unsigned v3) {
    Put(static_cast<unsigned>(mode), 3);
    const int n = ModeBits[mode];
    for (unsigned v : {v0, v1, v2, v3}) Put(v, n);
    return *this;
}

Stream& Stream::Raw(int n, unsigned value) {
    for (int i = 0; i < n; ++i) Block(7, value, value, value, value);
    return *this;
}

// A part-filled last byte goes out with zeros in its high bits. The stream itself stays as it was,
// so more bits can be put afterwards.
Bytes Stream::Data() const {
    Bytes d = Out;
    if (Count) d.push_back(static_cast<std::uint8_t>(Pending));
    return d;
}

namespace {

void Le32(Bytes& b, std::size_t at, std::int32_t v) {
    // Going through unsigned makes a negative value come out as two's complement: -7 becomes F9 FF
    // FF FF. The four bytes must already exist in b.
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}
void Le16(Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Fields not set here stay zero, which in a BMP means no compression and a full-size palette.
// dataBytes counts everything after the 54 header bytes, so a palette or trailer belongs in it.
Bytes BmpHeaders(int width, int height, int bitCount, int xPelsPerMeter, std::size_t dataBytes) {
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le32(b, 2, static_cast<std::int32_t>(54 + dataBytes));
    Le32(b, 10, 54);
    Le32(b, 14, 40);
    Le32(b, 18, width);
    Le32(b, 22, height);
    Le16(b, 26, 1);
    Le16(b, 28, bitCount);
    Le32(b, 34, static_cast<std::int32_t>(dataBytes));
    Le32(b, 38, xPelsPerMeter);
    Le32(b, 42, xPelsPerMeter);
    return b;
}

}  // namespace

Bytes OwnPicture(int type, int width, int height, const Bytes& stream, int offsetX, int offsetY) {
    Bytes f(PictureHeaderSize, 0);
    std::memcpy(f.data(), PictureSignature, 4);
    Le32(f, 192, type);
    Le32(f, 196, width);
    Le32(f, 200, height);
    Le32(f, 204, offsetX);
    Le32(f, 208, offsetY);
    f.insert(f.end(), stream.begin(), stream.end());
    return f;
}

Bytes FlatPicture(int type, int width, int height, unsigned value, int offsetX, int offsetY) {
    const bool alpha = type != 3 && type != 0x83;
    // Odd sizes round up to whole 2x2 blocks: 5 x 3 takes 3 * 2 = 6 blocks per plane, 18 for an
    // opaque type and 24 with alpha.
    const int blocks = ((width + 1) / 2) * ((height + 1) / 2) * (alpha ? 4 : 3);
    return OwnPicture(type, width, height, Stream().Raw(blocks, value).Data(), offsetX, offsetY);
}

Bytes AlphaBmp(int width, int height, const Bytes& bgr, const Bytes& alpha, int offsetX, int offsetY) {
    Bytes b = BmpHeaders(width, height, 24, 1, bgr.size() + alpha.size() + 16);
    b.insert(b.end(), bgr.begin(), bgr.end());
    b.insert(b.end(), alpha.begin(), alpha.end());
    // The trailer starts here, so t must be taken before the resize. For 2 x 2 it is 54 + 12 + 4 =
    // 70: offsets at 70 and 74, then eight zero bytes.
    const std::size_t t = b.size();
    b.resize(t + 16, 0);
    Le32(b, t, offsetX);
    Le32(b, t + 4, offsetY);
    return b;
}

Bytes Bmp24(int width, int height, std::uint32_t colour) {
    const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // Rounds up to a multiple of 4: five pixels are 15 bytes and take 16.
    const std::size_t line = (w * 3 + 3) / 4 * 4;
    Bytes b = BmpHeaders(width, height, 24, 2835, line * h);
    for (std::size_t y = 0; y < h; ++y) {
        Bytes row(line, 0);
        for (std::size_t x = 0; x < w; ++x) {
            row[x * 3] = colour & 0xFF;
            row[x * 3 + 1] = (colour >> 8) & 0xFF;
            row[x * 3 + 2] = (colour >> 16) & 0xFF;
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes BmpIndexed(int bits, int width, int height, std::uint32_t colour) {
    const int line = (width * bits + 31) / 32 * 4;
    const int colours = 1 << bits;
    Bytes b = BmpHeaders(width, height, bits, 2835, static_cast<std::size_t>(colours * 4 + line * height));
    // The pixels start after the palette, so this replaces the 54 from BmpHeaders; with 8 bits it
    // is 54 + 1024 = 1078.
    Le32(b, 10, 54 + colours * 4);
    for (int i = 0; i < colours; ++i) {
        const std::uint32_t c = i == 1 ? colour : 0x000000;
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
        b.push_back(0);
    }
    // Each fill byte packs index 1 into all its pixels: eight, two or one of them. The other
    // palette entries are black, so a misread index shows.
    const std::uint8_t fill = bits == 1 ? 0xFF : bits == 4 ? 0x11 : 0x01;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < line; ++i) b.push_back(fill);
    return b;
}

RgbaImage TestImage(int width, int height, unsigned seed, bool alpha) {
    RgbaImage img{width, height, alpha, Bytes(static_cast<std::size_t>(width * height * 4))};
    std::uint32_t s = seed * 2654435761u + 1;
    auto rnd = [&s] {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) & 0x7FFF);
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = img.Pixels.data() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4;
            // Smooth gradients, flat patches and some noise, so that the
            // encoder meets every mode.
            p[0] = static_cast<std::uint8_t>(x * 3 + y + (rnd() % 5));
            p[1] = static_cast<std::uint8_t>(y < height / 2 ? ((x / 8 + y / 8) % 2 ? 200 : 40) : x / 3);
            // The number of rnd() calls depends on the values drawn, so adding or removing a call
            // changes the pixels that follow.
            p[2] = static_cast<std::uint8_t>((rnd() % 7 == 0) ? rnd() : x ^ y);
            p[3] = alpha ? static_cast<std::uint8_t>(x < width / 3 ? 0 : x < 2 * width / 3 ? (x * 7 + y) & 0xFF : 255)
                         : 255;
        }
    return img;
}

long PixelUp(TBitmap& b, int x, int lineUp) {
    // -1 cannot be mistaken for a colour, since those run from 0 to 0xFFFFFF.
    if (x < 0 || x >= b.Width() || lineUp < 0 || lineUp >= b.Height()) return -1;
    const std::uint8_t* p = b.Bits() + static_cast<std::ptrdiff_t>(lineUp) * b.Stride() + x * 3;
    return (static_cast<long>(p[2]) << 16) | (p[1] << 8) | p[0];
}

PictureFolder::PictureFolder() {
    BGraphic::SetImageFolder((Dir.Path() + "/").c_str());
    BGraphic::SetDataFolder((Dir.Path() + "/").c_str());
}

// Both folders go to a fixed value, not to what they were before. This runs before Dir is
// destroyed.
PictureFolder::~PictureFolder() {
    BGraphic::SetImageFolder(".\\");
    BGraphic::SetDataFolder(".\\");
}

void PictureFolder::Write(const std::string& name, const Bytes& data) const {
    testsupport::WriteFile(Dir / name, std::string(data.begin(), data.end()));
}

}  // namespace fixtures
