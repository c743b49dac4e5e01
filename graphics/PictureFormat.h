// SPDX-License-Identifier: GPL-3.0-or-later
// The own picture format, shared by the loader, the encoder and kador-tool.
//
// File: the signature 8C 8E 42 4D, 188 unused bytes, then at offset 192 five
// int32 LE fields: Type, Width, Height, OffsetX, OffsetY (lines upward), 4
// unused bytes, and from offset 216 the bit stream of the coded planes.
// Types: 3 opaque (blue, green, red planes), 0x83 opaque with 5/6/6-bit
// colour, 4 with alpha (alpha, blue, green, red), 0x84 with alpha and 5/6/6-
// bit colour; any other type decodes as 4.
//
// Planes are coded in 2x2 blocks from the bottom row up: a 3-bit mode, then
// (modes 1..7) four values of ModeBits[mode] bits, least significant bit
// first. Modes 0..3 add to the sample two columns to the left, mode 4 to the
// sample two rows below, modes 5..7 are raw values; see ModeBias.
//
// Any other file is read as a Windows BMP; biBitCount 24 with
// biXPelsPerMeter 1 marks the own BMP with alpha (unpadded BGR rows, then the
// alpha rows, then OffsetX and OffsetY as int32 and 8 unused bytes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr std::uint8_t PictureSignature[4] = {0x8C, 0x8E, 0x42, 0x4D};
inline constexpr std::size_t PictureHeaderSize = 216;
inline constexpr int OpaqueType = 3;
inline constexpr int AlphaType = 4;
inline constexpr int ReducedFlag = 0x80;  // 0x83, 0x84: 5-bit blue, 6-bit green and red

// Bits per value and the bias added to it, by block mode.
inline constexpr int ModeBits[8] = {0, 1, 2, 3, 4, 6, 7, 8};
inline constexpr int ModeBias[8] = {0, 0, -1, -3, -7, 0, 0, 0};

// Limits of what the loader accepts from a file. Pictures of the game are a
// few screens at most; beyond these a header is taken as broken.
inline constexpr int PictureMaxDimension = 16384;
inline constexpr std::int64_t PictureMaxArea = 4096 * 4096;
inline constexpr std::size_t PictureMaxFileSize = 128u << 20;

enum class PictureKind {
    Opaque,    // own format, type 3 or 0x83
    Alpha,     // own format, any other type
    AlphaBmp,  // BMP with alpha
    Bmp,       // any other BMP (the platform reader decides whether it is one)
};

struct PictureHeader {
    PictureKind Kind = PictureKind::Bmp;
    std::int32_t Type = 0;       // own format: the Type field
    std::int32_t Width = 0;      // own format: Width; BMP: biWidth
    std::int32_t Height = 0;     // own format: Height; BMP: |biHeight|
    std::int32_t OffsetX = 0;    // alpha kinds (the BMP trailer is read separately)
    std::int32_t OffsetY = 0;
    std::int32_t BitCount = 0;   // BMP: biBitCount
    std::uint32_t PixelOffset = 0;  // BMP: bfOffBits
};

// Reads the header fields; bytes past the end of the file read as zero.
PictureHeader ReadPictureHeader(std::span<const std::uint8_t> file);
// A width and height the loader draws: both positive, within the limits.
bool PictureSizeAccepted(std::int64_t width, std::int64_t height);

// An 8-bit RGB or RGBA image, top row first (as PNG stores it).
struct RgbaImage {
    int Width = 0, Height = 0;
    bool HasAlpha = false;
    std::vector<std::uint8_t> Pixels;  // 4 bytes a pixel: red, green, blue, alpha
};

// Codes image as an own-format picture of the given type (3, 4, 0x83 or
// 0x84; opaque types ignore alpha). Each block takes the cheapest mode that
// reproduces it, so types 3 and 4 decode to the exact pixels and 0x83, 0x84
// to the pixels with their low bits cleared (blue 3 bits, green and red 2).
// The code never relies on what lies outside the picture, so it decodes the
// same wherever it is placed.
std::vector<std::uint8_t> EncodePicture(const RgbaImage& image, int type, int offsetX, int offsetY);

// Decodes a picture file for viewing: an opaque picture as RGB at its own
// size, drawn into a black bitmap of that size; a picture with alpha as its
// planes, nothing blended. False when the file is no picture the loader reads.
bool DecodePicture(std::span<const std::uint8_t> file, RgbaImage& out);
