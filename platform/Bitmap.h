// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmap and TCanvas: device-independent pictures in the memory layout the
// game's pixel loops rely on, and the block copies between them.
//
// A 24-bit bitmap stores 3 bytes per pixel (blue, green, red); lines are kept
// bottom line first, each line padded to a multiple of 4 bytes. ScanLine(y)
// counts y from the top, so ScanLine(y) - ScanLine(y + 1) == Stride().
// A 4-bit bitmap stores two pixels per byte (the even column in the high
// nibble) with a 16-entry palette, in the same bottom-up order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/Types.h"

enum class TPixelFormat { pf4bit, pf24bit };

// SRCCOPY replaces the destination; SRCPAINT ORs the source into it.
enum class TCopyMode { cmSrcCopy, cmSrcPaint };

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
enum class TFontPitch { fpDefault, fpFixed, fpVariable };

struct TFont {
    TColor Color = clBlack;
    int Height = -12;
    unsigned Style = 0;
    TFontPitch Pitch = TFontPitch::fpDefault;
    std::string Name = "ＭＳ ゴシック";  // UTF-8; mapped to an installed face by text out
};

// bsClear: text is drawn without its background.
enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

class TBitmap;

// The drawing state of a bitmap (or of the window) and the copies onto it.
class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : Owner(owner) {}

    TFont Font;
    TBrush Brush;
    TCopyMode CopyMode = TCopyMode::cmSrcCopy;

    // Copies src's srcRect of the source canvas onto dest of this canvas with
    // this canvas's CopyMode. When the two rectangles differ in size the
    // source is stretched or shrunk (nearest pixel). Both rectangles are
    // clipped to their bitmaps; rectangles with no area copy nothing.
    // Only 24-bit bitmaps take part; other formats are left alone.
    void CopyRect(const TRect& dest, const TCanvas& src, const TRect& srcRect);

    // Fills the rectangle (clipped) with the brush colour.
    void FillRect(const TRect& r);

    // Draws NUL-terminated Shift_JIS text with Font (name, height, bold,
    // colour), its top-left corner at (x, y), on an opaque background of the
    // Brush colour (unless its style is bsClear): the text's cells (advance x
    // cell height) are filled first.
    // Clipped to the bitmap; only 24-bit bitmaps are drawn on. "ＭＳ ゴシック"
    // and "ＭＳ 明朝" are drawn with IPAGothic and IPAMincho; a face that is
    // not installed draws the background only.
    void TextOut(int x, int y, const char* sjisText);

    TBitmap& Bitmap() { return Owner; }
    const TBitmap& Bitmap() const { return Owner; }

    // Called with the changed rectangle after every drawing operation;
    // the window uses it to schedule its repaint.
    std::function<void(const TRect&)> OnChange;

private:
    TBitmap& Owner;
};

class TBitmap {
public:
    TBitmap();
    virtual ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TPixelFormat PixelFormat() const { return Format; }
    // Changing the format keeps the size; pixel content becomes zero.
    void SetPixelFormat(TPixelFormat f);

    int Width() const { return W; }
    int Height() const { return H; }
    // Resizing keeps the pixels of the overlapping top-left area; the rest is zero.
    // Negative sizes are taken as 0; sizes above MaxDimension are refused
    // (the bitmap keeps its size) and return false.
    bool SetWidth(int w);
    bool SetHeight(int h);
    bool SetSize(int w, int h);
    static constexpr int MaxDimension = 16384;

    // Bytes from one stored line to the next (positive; lines are bottom-up).
    int Stride() const { return StrideBytes; }
    // Line y counted from the top; nullptr when y is outside the bitmap.
    std::uint8_t* ScanLine(int y);
    const std::uint8_t* ScanLine(int y) const;
    // The pixel storage from the bottom line upward, Stride() * Height() bytes.
    std::uint8_t* Bits() { return Pixels.get(); }
    const std::uint8_t* Bits() const { return Pixels.get(); }
    std::size_t BitsSize() const { return PixelBytes; }

    // 16-entry palette of a 4-bit bitmap, 0x00RRGGBB.
    std::uint32_t Palette[16] = {};

    TCanvas Canvas;

    // Reads a Windows BMP (1, 4, 8, 24 or 32 bits, uncompressed) from memory,
    // checking every size and offset against the data. A 4-bit file keeps its
    // pixels and palette as a 4-bit bitmap; every other depth becomes 24-bit.
    // Returns false and leaves the bitmap unchanged when the data is not a
    // BMP this reader accepts.
    bool LoadBmp(const std::uint8_t* data, std::size_t size);
    // Reads a BMP file; false when it cannot be opened or read (see LoadBmp).
    bool LoadBmpFile(const char* path);

private:
    bool Reallocate(int w, int h, TPixelFormat f, bool keep);

    TPixelFormat Format = TPixelFormat::pf24bit;
    int W = 0, H = 0, StrideBytes = 0;
    // Zeroed by calloc, so the pages of a picture nothing has drawn into yet
    // (most pages of a game wait unused for a long time) take no memory.
    struct FreeBytes {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, FreeBytes> Pixels;
    std::size_t PixelBytes = 0;
};

// Bytes per stored line for a width and format (multiple of 4).
int BitmapStride(int width, TPixelFormat f);
