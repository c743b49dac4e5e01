// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Bitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/Files.h"

// Keeps the pixel storage of a bitmap, copies and fills rectangles in it, and decodes BMP data
// into it. Each change of size or format goes through Reallocate, which swaps in new storage
// together with its size, stride and format, so pointers from ScanLine or Bits must be fetched
// again afterwards. Drawing clips first, then reaches its lines through ScanLine, which hides the
// bottom-up order. Copies, fills and a successful load report the touched area through OnChange; a
// plain resize does not.
int BitmapStride(int width, TPixelFormat f) {
    long bits = f == TPixelFormat::pf24bit ? 24L * width : 4L * width;
    return static_cast<int>(((bits + 31) / 32) * 4);
}

TBitmap::TBitmap() : Canvas(*this) {}
TBitmap::~TBitmap() = default;

// Members are assigned only after the allocation has succeeded, so a refused size or a failed
// calloc leaves the old picture whole.
bool TBitmap::Reallocate(int w, int h, TPixelFormat f, bool keep) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (w > MaxDimension || h > MaxDimension) return false;
    // The same size kept: nothing to move (a picture loaded over one of its size).
    if (keep && w == W && h == H && f == Format) return true;
    int stride = BitmapStride(w, f);
    // w and h are clamped to 0..MaxDimension, so every size here is non-negative.
    const auto newStride = static_cast<std::size_t>(stride), newRows = static_cast<std::size_t>(h);
    const std::size_t bytes = newStride * newRows;
    std::unique_ptr<std::uint8_t, FreeBytes> fresh;
    // With no area there is nothing to allocate: Pixels becomes null while W or H may still be
    // positive, as in 10 x 0.
    if (bytes > 0) {
        fresh.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
        if (!fresh) return false;
    }
    if (keep && f == Format && Pixels && fresh) {
        // Keep the top-left area: line y from the top is stored at H-1-y.
        const auto oldStride = static_cast<std::size_t>(StrideBytes), oldRows = static_cast<std::size_t>(H);
        const std::size_t rows = std::min(newRows, oldRows);
        const std::size_t kept = std::min(newStride, oldStride);
        for (std::size_t y = 0; y < rows; ++y)
            std::memcpy(fresh.get() + (newRows - 1 - y) * newStride, Pixels.get() + (oldRows - 1 - y) * oldStride,
                        kept);
    }
    Pixels = std::move(fresh);
    PixelBytes = bytes;
    W = w;
    H = h;
    StrideBytes = stride;
    Format = f;
    return true;
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    if (f != Format) Reallocate(W, H, f, false);
}

bool TBitmap::SetWidth(int w) { return Reallocate(w, H, Format, true); }
bool TBitmap::SetHeight(int h) { return Reallocate(W, h, Format, true); }
bool TBitmap::SetSize(int w, int h) { return Reallocate(w, h, Format, true); }

std::uint8_t* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= H) return nullptr;
    return Pixels.get() + static_cast<std::size_t>(H - 1 - y) * static_cast<std::size_t>(StrideBytes);
}

const std::uint8_t* TBitmap::ScanLine(int y) const {
    return const_cast<TBitmap*>(this)->ScanLine(y);
}

namespace {

// Clips a copy so both rectangles stay inside their bitmaps. For a stretched
// copy the destination is clipped and each destination pixel maps back into
// the source; source pixels outside the bitmap are skipped.
inline bool Intersect(TRect& r, int w, int h) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, w);
    r.Bottom = std::min(r.Bottom, h);
    // Right and Bottom are exclusive, so a rectangle that merely touches the edge (Left = 10 at
    // width 10) is empty. r has been changed even when the result is false.
    return r.Left < r.Right && r.Top < r.Bottom;
}

}  // namespace

// Equal sizes are clipped by one common offset and copied line by line; different sizes map each
// destination pixel back to a source pixel. An early return reports no change.
void TCanvas::CopyRect(const TRect& dest, const TCanvas& src, const TRect& srcRect) {
    TBitmap& db = Owner;
    const TBitmap& sb = src.Owner;
    if (db.PixelFormat() != TPixelFormat::pf24bit || sb.PixelFormat() != TPixelFormat::pf24bit) return;
    const int dw = dest.Width(), dh = dest.Height();
    const int sw = srcRect.Width(), sh = srcRect.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;

    const bool paint = CopyMode == TCopyMode::cmSrcPaint;
    if (dw == sw && dh == sh) {
        // Same size: clip both rectangles together.
        const int dx0 = std::max({0, -dest.Left, -srcRect.Left});
        const int dy0 = std::max({0, -dest.Top, -srcRect.Top});
        // What remains is the least of the requested width and the room left in either bitmap: 20
        // columns placed at 90 in a bitmap 100 wide leave at most 10. A rectangle wholly outside
        // gives zero or less.
        int w = std::min({dw - dx0, db.Width() - (dest.Left + dx0), sb.Width() - (srcRect.Left + dx0)});
        int h = std::min({dh - dy0, db.Height() - (dest.Top + dy0), sb.Height() - (srcRect.Top + dy0)});
        if (w <= 0 || h <= 0) return;
        const int dl = dest.Left + dx0, dt = dest.Top + dy0;
        const int sl = srcRect.Left + dx0, st = srcRect.Top + dy0;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* drow = db.ScanLine(dt + y) + dl * 3;
            const std::uint8_t* srow = sb.ScanLine(st + y) + sl * 3;
            if (paint) {
                for (int i = 0; i < w * 3; ++i) drow[i] |= srow[i];
            } else if (drow != srow) {
                // Both canvases may draw on the same bitmap, so the two runs within a line can
                // overlap, which memcpy does not permit.
                std::memmove(drow, srow, static_cast<std::size_t>(w) * 3);
            }
        }
        if (OnChange) OnChange(TRect{dl, dt, dl + w, dt + h});
        return;
    }

    // Only the copy is clipped. The mapping below still measures from dest, since using the
    // clipped edges would shift and rescale the picture.
    TRect d = dest;
    if (!Intersect(d, db.Width(), db.Height())) return;
    for (int y = d.Top; y < d.Bottom; ++y) {
        int sy = srcRect.Top + static_cast<int>((static_cast<long long>(y - dest.Top) * sh) / dh);
        if (sy < 0 || sy >= sb.Height()) continue;
        std::uint8_t* drow = db.ScanLine(y);
        const std::uint8_t* srow = sb.ScanLine(sy);
        for (int x = d.Left; x < d.Right; ++x) {
            int sx = srcRect.Left + static_cast<int>((static_cast<long long>(x - dest.Left) * sw) / dw);
            if (sx < 0 || sx >= sb.Width()) continue;
            for (int c = 0; c < 3; ++c) {
                if (paint) drow[x * 3 + c] |= srow[sx * 3 + c];
                else drow[x * 3 + c] = srow[sx * 3 + c];
            }
        }
    }
    // The whole clipped destination is reported, including pixels skipped because their source lay
    // outside.
    if (OnChange) OnChange(d);
}

void TCanvas::FillRect(const TRect& r) {
    TBitmap& b = Owner;
    if (b.PixelFormat() != TPixelFormat::pf24bit) return;
    TRect d = r;
    if (!Intersect(d, b.Width(), b.Height())) return;
    // The colour holds red in its low byte while a pixel stores blue first: 0x0000FF is written as
    // 0, 0, 255. Brush.Style plays no part here.
    const std::uint8_t red = Brush.Color & 0xFF, green = (Brush.Color >> 8) & 0xFF,
                       blue = (Brush.Color >> 16) & 0xFF;
    for (int y = d.Top; y < d.Bottom; ++y) {
        std::uint8_t* p = b.ScanLine(y) + d.Left * 3;
        for (int x = d.Left; x < d.Right; ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
    if (OnChange) OnChange(d);
}

// ---- BMP reader ------------------------------------------------------------
// BITMAPFILEHEADER (14 bytes) + BITMAPINFOHEADER (40 bytes or larger),
// optional palette, then the pixel lines. Supported: BI_RGB with 1, 4, 8, 24
// or 32 bits per pixel, bottom-up or top-down. Not supported: RLE and
// bit-field compression, OS/2 core headers.

namespace {

inline std::uint32_t Le32(const std::uint8_t* p) { return static_cast<std::uint32_t>(GetLE32(p)); }
inline std::uint16_t Le16(const std::uint8_t* p) { return GetLE16(p); }
// Three bytes blue, green, red as 0x00RRGGBB.
inline std::uint32_t Rgb24(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16);
}

}  // namespace

bool TBitmap::LoadBmp(const std::uint8_t* data, std::size_t size) {
    // 54 bytes cover both fixed headers, so the field reads below, the last at offset 46, stay
    // inside the data.
    if (size < 54 || data[0] != 'B' || data[1] != 'M') return false;
    const std::uint32_t offBits = Le32(data + 10);
    const std::uint32_t hdrSize = Le32(data + 14);
    // The sum is made in 64 bits; in 32 bits a huge hdrSize would wrap to a small number and pass.
    if (hdrSize < 40 || 14ull + hdrSize > size) return false;
    const std::int32_t width = static_cast<std::int32_t>(Le32(data + 18));
    std::int32_t height = static_cast<std::int32_t>(Le32(data + 22));
    const unsigned bpp = Le16(data + 28);
    const std::uint32_t compression = Le32(data + 30);
    std::uint32_t colours = Le32(data + 46);
    if (compression != 0) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    const bool topDown = height < 0;
    // INT32_MIN has no positive counterpart, so it must be refused before the negation.
    if (height == INT32_MIN) return false;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension) return false;

    std::uint32_t palette[256] = {};
    if (bpp <= 8) {
        const std::uint32_t maxColours = 1u << bpp;
        // A count of 0 means the full palette, 256 entries at 8 bits. Larger counts are cut to
        // what an index can reach, which also bounds the writes to the array.
        if (colours == 0 || colours > maxColours) colours = maxColours;
        const std::size_t palOff = 14ull + hdrSize;
        for (std::uint32_t i = 0; i < colours; ++i) {
            std::size_t o = palOff + 4ull * i;
            // A palette cut short by the end of the data is accepted; its remaining entries stay
            // black.
            if (o + 4 > size) break;
            palette[i] = Rgb24(data + o);
        }
    }
    // File lines are padded to 4 bytes: 10 pixels at 1 bit take 4 bytes, 5 pixels at 24 bits take
    // 16.
    const std::size_t lineBytes = ((static_cast<std::size_t>(width) * bpp + 31) / 32) * 4;
    const auto lines = static_cast<std::size_t>(height);  // 1..MaxDimension, checked above
    // The first test must come first, as size - offBits would wrap if the offset lay beyond the
    // end.
    if (offBits > size || lineBytes * lines > size - offBits) return false;

    const TPixelFormat target = bpp == 4 ? TPixelFormat::pf4bit : TPixelFormat::pf24bit;
    // The last step that can fail. All checks on the data come before it, so rejected data never
    // disturbs the current picture.
    if (!Reallocate(width, height, target, false)) return false;
    if (target == TPixelFormat::pf4bit)
        for (int i = 0; i < 16; ++i) Palette[i] = palette[i];

    for (int fileLine = 0; fileLine < height; ++fileLine) {
        const std::uint8_t* src = data + offBits + lineBytes * static_cast<std::size_t>(fileLine);
        const int y = topDown ? fileLine : height - 1 - fileLine;  // y from the top
        std::uint8_t* dst = ScanLine(y);
        // File and bitmap pack 4-bit pixels alike, so the line is copied as it stands and its
        // indices keep referring to Palette.
        if (bpp == 4) {
            std::memcpy(dst, src, std::min(lineBytes, static_cast<std::size_t>(StrideBytes)));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            std::uint32_t c;
            switch (bpp) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts by 5.
                case 1: c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
                case 8: c = palette[src[x]]; break;
                case 24: c = Rgb24(src + x * 3); break;
                // 32-bit pixels: the fourth byte is ignored.
                default: c = Rgb24(src + x * 4); break;
            }
            dst[x * 3] = c & 0xFF;
            dst[x * 3 + 1] = (c >> 8) & 0xFF;
            dst[x * 3 + 2] = (c >> 16) & 0xFF;
        }
    }
    if (Canvas.OnChange) Canvas.OnChange(TRect{0, 0, W, H});
    return true;
}

bool TBitmap::LoadBmpFile(const char* path) {
    std::vector<std::uint8_t> data;
    if (!ReadWholeFile(path, data)) return false;
    // An empty file fails the size test before its data pointer is read.
    return LoadBmp(data.data(), data.size());
}
