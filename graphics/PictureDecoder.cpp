// SPDX-License-Identifier: GPL-3.0-or-later
// TMyGraphic's picture loader: the own format (PictureFormat.h) and BMP.
//
// Supported: own-format types 3, 0x83, 4, 0x84 (any other type as 4); the
// BMP with alpha (24 bits, biXPelsPerMeter 1); every BMP the platform reader
// takes (uncompressed 1, 4, 8, 24 and 32 bits). Not supported: compressed BMP.
//
// Opaque pictures decode straight into the bitmap's pixel lines. Neighbours
// are addressed linearly in the buffer being written, so the first block of a
// row takes its "left" samples from what precedes the row (pixels left of the
// picture or the end of the line below) and the first block row its "below"
// samples from the lines under the picture; bytes before a buffer read as
// zero. Nothing is ever read or written outside a buffer: a picture that
// reaches past the bitmap is drawn clipped, and a picture hanging over the
// left or bottom edge is decoded aside first so that its visible part still
// sees its own neighbours.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "graphics/BGraphic.h"
#include "graphics/PictureFormat.h"
#include "platform/Dialogs.h"
#include "platform/Encoding.h"
#include "platform/Files.h"
#include "platform/VectorClones.h"

namespace {

inline std::uint32_t Le32At(std::span<const std::uint8_t> f, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 4; i-- > 0;) v = (v << 8) | (at + i < f.size() ? f[at + i] : 0);
    return v;
}

// Eight bytes as a little-endian number: one load on little-endian hosts.
inline std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

constexpr int kMaxBlockBits = 3 + 4 * 8;
constexpr int kMaxBlockBytes = 5;  // 35 bits

// The bit reader's hot state, kept in registers while a plane is decoded.
// Count stays at most 63; bits of Buffer above Count are either zero or the
// true bits of the byte at Pos, so OR-ing a reload over them is harmless.
// Pos counts the zero bytes read past the end too, so that Pos * 8 - Count
// is always the stream position of the next bit.
struct BitStream {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos;
    std::uint64_t Buffer;
    int Count;

    // Tops the buffer up to at least 56 bits; only with 8 bytes left at Pos.
    inline void RefillUnchecked() {
        Buffer |= Load64(Data + Pos) << Count;
        Pos += static_cast<std::size_t>((63 - Count) >> 3);  // Count <= 63
        Count |= 56;
    }
    // The same anywhere; past the end of the data only zero bits come in.
    inline void Refill() {
        if (Pos + 8 <= Size) {
            RefillUnchecked();
            return;
        }
        while (Count <= 55) {
            const std::uint64_t b = Pos < Size ? Data[Pos] : 0;
            ++Pos;
            Buffer |= b << Count;
            Count += 8;
        }
    }
    inline unsigned Take(int n) {
        const unsigned v = static_cast<unsigned>(Buffer & ((std::uint64_t{1} << n) - 1));
        Buffer >>= n;
        Count -= n;
        return v;
    }
    std::uint64_t BitPosition() const { return std::uint64_t{Pos} * 8 - static_cast<std::uint64_t>(Count); }
};

// 64 bits of the stream from bit position bit on, the top (bit & 7) of them
// zero; past the end of the data only zero bits.
inline std::uint64_t WindowAt(const std::uint8_t* data, std::size_t size, std::uint64_t bit) {
    const auto at = static_cast<std::size_t>(bit >> 3);
    std::uint64_t v = 0;
    if (at + 8 <= size) {
        v = Load64(data + at);
    } else {
        for (std::size_t i = 0; i < 8 && at + i < size; ++i) v |= std::uint64_t{data[at + i]} << (8 * i);
    }
    return v >> (bit & 7);
}

// The reader's state that continues at bit position bit.
inline BitStream StreamAt(const std::uint8_t* data, std::size_t size, std::uint64_t bit) {
    // 56 - (bit & 7) bits taken; the byte above them is the one at Pos.
    return BitStream{data, size, static_cast<std::size_t>(bit >> 3) + 7, WindowAt(data, size, bit),
                     56 - static_cast<int>(bit & 7)};
}

// Where the fast block loop reads the stream. Unchecked (8 bytes are left
// wherever it reads): a byte pointer and a shift of 0..7, the fewest
// registers. Checked: the bit position, read through WindowAt.
template <bool Checked>
struct StreamCursor {
    const std::uint8_t* Data;
    std::size_t Size;
    std::uint64_t At;
    StreamCursor(const std::uint8_t* data, std::size_t size, std::uint64_t bit) : Data(data), Size(size), At(bit) {}
    std::uint64_t Window() const { return WindowAt(Data, Size, At); }
    void Advance(unsigned bits) { At += bits; }
    std::uint64_t Bit() const { return At; }
};

template <>
struct StreamCursor<false> {
    const std::uint8_t* Data;
    const std::uint8_t* Src;
    unsigned Shift;
    StreamCursor(const std::uint8_t* data, std::size_t, std::uint64_t bit)
        : Data(data), Src(data + (bit >> 3)), Shift(bit & 7) {}
    std::uint64_t Window() const { return Load64(Src) >> Shift; }
    void Advance(unsigned bits) {
        Shift += bits;
        Src += Shift >> 3;
        Shift &= 7;
    }
    std::uint64_t Bit() const { return static_cast<std::uint64_t>(Src - Data) * 8 + Shift; }
};

// What the fast block loop needs of a mode, one load each: bits taken by the
// block, the value width and its multiples, the mask of a value, the mask on
// the reference sample (zero for the raw modes) and the bias modulo 256.
struct ModeInfo {
    std::uint8_t Total, Bits, TwoBits, ThreeBits, ValueMask, RefMask, Bias, Unused;
};

constexpr ModeInfo MakeModeInfo(int mode) {
    const int n = ModeBits[mode];
    return ModeInfo{static_cast<std::uint8_t>(3 + 4 * n), static_cast<std::uint8_t>(n),
                    static_cast<std::uint8_t>(2 * n), static_cast<std::uint8_t>(3 * n),
                    static_cast<std::uint8_t>((1u << n) - 1), static_cast<std::uint8_t>(mode <= 4 ? 0xFF : 0),
                    static_cast<std::uint8_t>(ModeBias[mode] & 0xFF), 0};
}

alignas(64) constexpr ModeInfo kModeInfo[8] = {MakeModeInfo(0), MakeModeInfo(1), MakeModeInfo(2), MakeModeInfo(3),
                                               MakeModeInfo(4), MakeModeInfo(5), MakeModeInfo(6), MakeModeInfo(7)};

// Decodes count blocks of a row from bit position bit on, the first block's
// first sample at p, and returns the bit position after them. Every sample
// of these blocks and every sample they refer to (two samples left, two
// lines below) lies in the buffer, and lines are at least four samples
// apart, so no reference falls on a sample of its own block. Unchecked: the
// stream holds 8 bytes beyond the farthest the blocks can reach.
//
// The mode of the next block is taken from the current block's window (a
// block takes at most 35 of its 57 or more bits), so the serial chain from
// block to block is a table load, a shift and a mask; the load of the next
// window runs beside it. References are read back from the
// buffer (the left ones were stored by the block before).
template <int Step, bool Checked>
[[gnu::always_inline]] inline std::uint64_t DecodeBlocks(std::uint8_t* p, int count, std::ptrdiff_t rs,
                                                         const std::uint8_t* data, std::size_t size,
                                                         std::uint64_t bit) {
    // The mode table and where each mode's references lie (two lines below
    // for mode 4, two samples left for the others; the raw modes mask them
    // to zero), both on the stack: no register holds a table's address.
    ModeInfo info[8];
    std::ptrdiff_t refOffset[8];
    for (int i = 0; i < 8; ++i) {
        info[i] = kModeInfo[i];
        refOffset[i] = i == 4 ? -2 * rs : -2 * Step;
    }
    std::uint8_t* const end = p + static_cast<std::ptrdiff_t>(count) * 2 * Step;
    StreamCursor<Checked> at(data, size, bit);
    std::uint64_t w = at.Window();
    unsigned mode = w & 7;
    while (p != end) {
        if (mode == 0) {
            // Blocks of mode 0 (three zero bits each) repeat their left
            // samples: a run of them, as far as the window's 57 or more
            // bits tell, is plain stores.
            const int zeros = std::countr_zero(w | (std::uint64_t{1} << 56));
            const auto run = static_cast<int>(std::min<std::ptrdiff_t>(zeros / 3, (end - p) / (2 * Step)));
            const std::uint8_t l0 = p[-2 * Step], l1 = p[-Step], l2 = p[rs - 2 * Step], l3 = p[rs - Step];
            for (int r = 0; r < run; ++r, p += 2 * Step) {
                p[0] = l0;
                p[Step] = l1;
                p[rs] = l2;
                p[rs + Step] = l3;
            }
            at.Advance(static_cast<unsigned>(3 * run));
            w = at.Window();
            mode = w & 7;
            continue;
        }
        const ModeInfo& m = info[mode];
        const unsigned total = m.Total;
        const unsigned next = static_cast<unsigned>(w >> total) & 7;
        const auto values = static_cast<std::uint32_t>(w >> 3);
        at.Advance(total);
        const std::uint8_t* ref = p + refOffset[mode];
        const std::uint8_t* refUp = ref + rs;
        const unsigned refMask = m.RefMask, bias = m.Bias, mask = m.ValueMask;
        const unsigned r0 = ref[0] & refMask, r1 = ref[Step] & refMask;
        const unsigned r2 = refUp[0] & refMask, r3 = refUp[Step] & refMask;
        std::uint8_t* up = p + rs;
        p[0] = static_cast<std::uint8_t>(r0 + bias + (values & mask));
        p[Step] = static_cast<std::uint8_t>(r1 + bias + ((values >> m.Bits) & mask));
        up[0] = static_cast<std::uint8_t>(r2 + bias + ((values >> m.TwoBits) & mask));
        up[Step] = static_cast<std::uint8_t>(r3 + bias + ((values >> m.ThreeBits) & mask));
        p += 2 * Step;
        // Loaded last, so that the old and the new window are never both
        // held; the processor starts the load as soon as its address is known.
        w = at.Window();
        mode = next;
    }
    return at.Bit();
}

// A little-endian field as the signed number it holds.
inline std::int32_t AsInt(std::uint32_t v) { return static_cast<std::int32_t>(v); }

inline std::int64_t Clamp64(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, hi); }

// Non-negative ints (sizes PictureSizeAccepted took, clipped coordinates,
// strides) as buffer sizes and offsets.
inline std::size_t AsSize(std::int64_t v) { return static_cast<std::size_t>(v); }
inline std::size_t Area(int w, int h) { return AsSize(w) * AsSize(h); }

}  // namespace

PictureHeader ReadPictureHeader(std::span<const std::uint8_t> file) {
    PictureHeader h;
    if (file.size() >= 4 && std::memcmp(file.data(), PictureSignature, 4) == 0) {
        h.Type = AsInt(Le32At(file, 192));
        h.Width = AsInt(Le32At(file, 196));
        h.Height = AsInt(Le32At(file, 200));
        h.OffsetX = AsInt(Le32At(file, 204));
        h.OffsetY = AsInt(Le32At(file, 208));
        h.Kind = (h.Type == OpaqueType || h.Type == (OpaqueType | ReducedFlag)) ? PictureKind::Opaque
                                                                                  : PictureKind::Alpha;
        return h;
    }
    // BITMAPFILEHEADER (14 bytes) and BITMAPINFOHEADER.
    h.PixelOffset = Le32At(file, 10);
    h.Width = AsInt(Le32At(file, 18));
    h.Height = AsInt(Le32At(file, 22));
    h.BitCount = static_cast<std::int32_t>(Le32At(file, 28) & 0xFFFF);
    const std::int32_t xPelsPerMeter = AsInt(Le32At(file, 38));
    if (h.BitCount == 24 && xPelsPerMeter == 1) {
        h.Kind = PictureKind::AlphaBmp;
    } else {
        h.Kind = PictureKind::Bmp;
        if (h.Height < 0) h.Height = h.Height == INT32_MIN ? 0 : -h.Height;  // top-down
    }
    return h;
}

bool PictureSizeAccepted(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= PictureMaxDimension && height <= PictureMaxDimension &&
           width * height <= PictureMaxArea;
}

// ---- bit reader ------------------------------------------------------------------

void TMyGraphic::ResetBits(std::span<const std::uint8_t> file) {
    BitBuffer = 0;
    BitCount = 0;
    BytePos = 0;
    BitData = file.size() > PictureHeaderSize ? file.data() + PictureHeaderSize : nullptr;
    BitDataSize = file.size() > PictureHeaderSize ? file.size() - PictureHeaderSize : 0;
}

unsigned TMyGraphic::ReadBits(int n) {
    n = std::clamp(n, 0, 8);
    BitStream b{BitData, BitDataSize, BytePos, BitBuffer, BitCount};
    if (b.Count < n) b.Refill();
    const unsigned v = b.Take(n);
    BytePos = b.Pos;
    BitBuffer = b.Buffer;
    BitCount = b.Count;
    return v;
}

// ---- plane decoding ----------------------------------------------------------------
//
// plane -> for each block row k (2k < height), each block j (2j < width):
//          mode:3 [v:n v:n v:n v:n]    samples (2j,2k) (2j+1,2k) (2j,2k+1) (2j+1,2k+1)
//
// Sample (x, r) lies at origin + r * RowStride + x * Step. Only samples with
// x < storedWidth and r < storedHeight are computed and stored; the others
// (rounding columns and rows, parts past the bitmap) only consume their bits.
// Samples are computed and stored one at a time in stream order, so a read
// of a sample written earlier in the same block sees the new value.

template <int Step>
KADOR_CLONES_BITS
void TMyGraphic::DecodePlane(std::uint8_t* buffer, std::size_t size, std::size_t origin, int width,
                             int height, int storedWidth, int storedHeight) {
    const std::ptrdiff_t rs = RowStride;
    BitStream b{BitData, BitDataSize, BytePos, BitBuffer, BitCount};
    const int blockCols = (width + 1) / 2, blockRows = (height + 1) / 2;
    // Blocks 0 .. fastCols - 1 of a row lie wholly inside the stored area.
    // Lines closer together than four samples would let a block read its own
    // samples; such tiny pictures take the careful path throughout.
    const int fastCols = rs >= 4 * Step ? storedWidth / 2 : 0;

    auto skipBlocks = [&b](std::int64_t count) {
        for (; count > 0; --count) {
            if (b.Count < kMaxBlockBits) b.Refill();
            const unsigned mode = b.Take(3);
            b.Take(4 * ModeBits[mode]);
        }
    };
    // One block with every reference and every store checked.
    auto carefulBlock = [&](std::size_t at, int col, int row) {
        if (b.Count < kMaxBlockBits) b.Refill();
        const unsigned mode = b.Take(3);
        const int n = ModeBits[mode];
        const unsigned values = b.Take(4 * n);
        for (int s = 0; s < 4; ++s) {
            const int dx = s & 1, dy = s >> 1;
            if (col + dx >= storedWidth || row + dy >= storedHeight) continue;
            const std::size_t here = at + AsSize(dy * rs + dx * Step);
            std::uint8_t ref = 0;
            if (mode <= 4) {
                const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(here) - (mode == 4 ? 2 * rs : 2 * Step);
                if (from >= 0 && static_cast<std::size_t>(from) < size) ref = buffer[from];
            }
            buffer[here] = static_cast<std::uint8_t>(ref + ((values >> (s * n)) & ((1u << n) - 1)) +
                                                     static_cast<unsigned>(ModeBias[mode]));
        }
    };

    for (int k = 0; k < blockRows; ++k) {
        const int row = 2 * k;
        if (row >= storedHeight) {
            skipBlocks(std::int64_t{blockRows - k} * blockCols);
            break;
        }
        const std::size_t base = origin + AsSize(row * rs);
        int j = 0;
        if (k > 0 && row + 1 < storedHeight && fastCols > 0) {
            // Above the first block row every reference lies in the buffer.
            const std::uint64_t at = b.BitPosition();
            const bool unchecked =
                (at >> 3) + static_cast<std::uint64_t>(fastCols) * kMaxBlockBytes + 16 <= b.Size;
            const std::uint64_t after =
                unchecked ? DecodeBlocks<Step, false>(buffer + base, fastCols, rs, b.Data, b.Size, at)
                          : DecodeBlocks<Step, true>(buffer + base, fastCols, rs, b.Data, b.Size, at);
            b = StreamAt(b.Data, b.Size, after);
            j = fastCols;
        }
        for (; j < blockCols; ++j) {
            const int col = 2 * j;
            if (col >= storedWidth) {
                skipBlocks(blockCols - j);
                break;
            }
            carefulBlock(base + static_cast<std::size_t>(col) * Step, col, row);
        }
    }
    BytePos = b.Pos;
    BitBuffer = b.Buffer;
    BitCount = b.Count;
}

namespace {

// 0x83 / 0x84: the 5-bit blue and 6-bit green and red values to 8 bits;
// larger values lose their top bits.
void WidenReducedColour(std::uint8_t* p, std::size_t pixels, std::size_t stride, int rows) {
    for (int r = 0; r < rows; ++r, p += stride)
        for (std::size_t i = 0; i < pixels * 3; i += 3) {
            p[i] = static_cast<std::uint8_t>(p[i] << 3);
            p[i + 1] = static_cast<std::uint8_t>(p[i + 1] << 2);
            p[i + 2] = static_cast<std::uint8_t>(p[i + 2] << 2);
        }
}

// A pixel's three bytes in the low bytes of three 16-bit lanes.
inline std::uint64_t Lanes(const std::uint8_t* p) {
    return p[0] | (std::uint64_t{p[1]} << 16) | (std::uint64_t{p[2]} << 32);
}
constexpr std::uint64_t kLowBytes = 0x00FF00FF00FF;

// The part of a w x h picture placed at (x0, y0) that lies inside a bitmap
// of bw x bh: picture columns [x1, x2) and rows [y1, y2). y counts lines up
// from the bottom for own-format pictures.
struct Span2D {
    int X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    bool Empty() const { return X1 >= X2 || Y1 >= Y2; }
};

Span2D Visible(std::int64_t x0, std::int64_t y0, int w, int h, int bw, int bh) {
    Span2D v;
    v.X1 = static_cast<int>(Clamp64(-x0, 0, w));
    v.X2 = static_cast<int>(Clamp64(bw - x0, 0, w));
    v.Y1 = static_cast<int>(Clamp64(-y0, 0, h));
    v.Y2 = static_cast<int>(Clamp64(bh - y0, 0, h));
    return v;
}

}  // namespace

// ---- drawing ---------------------------------------------------------------------------

void TMyGraphic::FlushPixels() {
    if (Canvas.OnChange) Canvas.OnChange(TRect{0, 0, Width(), Height()});
}

void TMyGraphic::MarkBuilt() {
    LayerUsed[0] = 1;
    EmptyFlag = 0;
    NeedsRebuild = false;
}

void TMyGraphic::DrawOpaque(int type, int w, int h) {
    // Fit the size: grow to the picture; a smaller screen-sized picture on
    // layer 0 brings the bitmap back to 640 x 480.
    if (Width() != w || Height() != h) {
        if (w > Width() || h > Height()) SetSize(w, h);
        if (CurrentLayer == 0 && (w < Width() || h < Height()) && w <= kScreenWidth && h <= kScreenHeight)
            SetSize(kScreenWidth, kScreenHeight);
    }
    const int layer = std::clamp(CurrentLayer, 0, LayerCount - 1);
    const std::int64_t x0 = LayerX[layer], y0 = LayerY[layer];
    const bool reduced = type & ReducedFlag;
    const Span2D vis = Visible(x0, y0, w, h, Width(), Height());
    if (!vis.Empty()) {
        RowStride = RowStep();
        const std::size_t line = AsSize(RowStep());
        if (x0 >= 0 && y0 >= 0) {
            // Straight into the bitmap: picture columns and rows from 0.
            const std::size_t origin = AsSize(y0) * line + AsSize(x0) * 3;
            for (std::size_t c = 0; c < 3; ++c) DecodePlane<3>(Bits(), BitsSize(), origin + c, w, h, vis.X2, vis.Y2);
            if (reduced) WidenReducedColour(Bits() + origin, AsSize(vis.X2), line, vis.Y2);
        } else {
            // Over the left or bottom edge: decode the whole picture aside.
            const std::size_t stride = AsSize(w) * 3;
            std::unique_ptr<std::uint8_t[]> scratch(new std::uint8_t[stride * AsSize(h)]());
            RowStride = static_cast<std::int32_t>(stride);
            for (std::size_t c = 0; c < 3; ++c) DecodePlane<3>(scratch.get(), stride * AsSize(h), c, w, h, w, h);
            if (reduced) WidenReducedColour(scratch.get(), AsSize(w), stride, h);
            const std::size_t bytes = static_cast<std::size_t>(vis.X2 - vis.X1) * 3;
            for (int r = vis.Y1; r < vis.Y2; ++r)
                std::memcpy(Bits() + AsSize(y0 + r) * line + (x0 + vis.X1) * 3,
                            scratch.get() + AsSize(r) * stride + vis.X1 * 3, bytes);
        }
    }
    FlushPixels();
    MarkBuilt();
}

// The four planes of an alpha picture, each W x H bytes: alpha, blue,
// green, red. Colour planes one after the other decode exactly as the
// interleaved colour buffer of the format (channel c at byte 3x + c, lines
// 3W apart): a channel's neighbours there are always its own samples, and
// only its own samples precede it. Apart, each plane stays small in cache.
void TMyGraphic::DecodeOwnAlphaPlanes(int type, int w, int h, std::uint8_t* planes) {
    const std::size_t area = Area(w, h);
    RowStride = w;
    for (std::size_t p = 0; p < 4; ++p) DecodePlane<1>(planes + p * area, area, 0, w, h, w, h);
    if (type == (AlphaType | ReducedFlag))
        for (std::size_t i = 0; i < area; ++i) {
            planes[area + i] = static_cast<std::uint8_t>(planes[area + i] << 3);
            planes[2 * area + i] = static_cast<std::uint8_t>(planes[2 * area + i] << 2);
            planes[3 * area + i] = static_cast<std::uint8_t>(planes[3 * area + i] << 2);
        }
}

void TMyGraphic::DrawAlpha(int type, int w, int h, int offsetX, int offsetY) {
    const std::size_t area = Area(w, h);
    // Zeroed, so a neighbour not yet decoded reads as zero.
    std::unique_ptr<std::uint8_t[]> planes(new std::uint8_t[4 * area]());
    DecodeOwnAlphaPlanes(type, w, h, planes.get());

    const int layer = std::clamp(CurrentLayer, 0, LayerCount - 1);
    const std::int64_t x0 = std::int64_t{LayerX[layer]} + offsetX;
    const std::int64_t y0 = std::int64_t{LayerY[layer]} + offsetY;
    const int opacity = LayerOpacity[layer];
    const std::uint8_t* scale = opacity >= 0 ? MulTable[std::min(opacity, 255)] : nullptr;
    const Span2D vis = Visible(x0, y0, w, h, Width(), Height());
    const std::size_t line = AsSize(RowStep());
    for (int r = vis.Y1; r < vis.Y2; ++r) {
        std::uint8_t* d = Bits() + AsSize(y0 + r) * line + (x0 + vis.X1) * 3;
        const std::uint8_t* a = planes.get() + AsSize(r) * AsSize(w);
        const std::uint8_t *sb = a + area, *sg = a + 2 * area, *sr = a + 3 * area;
        for (int x = vis.X1; x < vis.X2; ++x, d += 3) {
            const unsigned av = scale ? scale[a[x]] : a[x];
            // MulTable[av][s] + MulTable[255 - av][d] for the three channels
            // at once, each in a 16-bit lane where a product (at most 65025)
            // fits and the sum (at most 254) does not carry.
            const std::uint64_t src = sb[x] | (std::uint64_t{sg[x]} << 16) | (std::uint64_t{sr[x]} << 32);
            const std::uint64_t sum =
                (((src * av) >> 8) & kLowBytes) + (((Lanes(d) * (255 - av)) >> 8) & kLowBytes);
            d[0] = static_cast<std::uint8_t>(sum);
            d[1] = static_cast<std::uint8_t>(sum >> 16);
            d[2] = static_cast<std::uint8_t>(sum >> 32);
        }
    }
    FlushPixels();
}

namespace {

// Where the planes of a BMP with alpha lie; false when the file does not
// hold them.
bool AlphaBmpLayout(std::span<const std::uint8_t> file, const PictureHeader& h, std::size_t& pixelsAt,
                    std::size_t& alphaAt, std::size_t& trailerAt) {
    const std::uint64_t area = static_cast<std::uint64_t>(h.Width) * static_cast<std::uint64_t>(h.Height);
    pixelsAt = h.PixelOffset;
    alphaAt = pixelsAt + 3 * area;
    trailerAt = alphaAt + area;
    return h.PixelOffset <= file.size() && 4 * area <= file.size() - h.PixelOffset;
}

}  // namespace

bool TMyGraphic::DrawAlphaBmp(std::span<const std::uint8_t> file, const PictureHeader& h) {
    const int w = h.Width, ht = h.Height;
    std::size_t pixelsAt, alphaAt, trailerAt;
    if (!AlphaBmpLayout(file, h, pixelsAt, alphaAt, trailerAt)) return false;
    if (Width() != w || Height() != ht) {
        if (Width() < w || Height() < ht) SetSize(w, ht);
        if (CurrentLayer == 0 && (Width() > w || Height() > ht) && Width() < kScreenWidth && Height() < kScreenHeight)
            SetSize(kScreenWidth, kScreenHeight);
    }
    const int layer = std::clamp(CurrentLayer, 0, LayerCount - 1);
    const std::int64_t x0 = std::int64_t{LayerX[layer]} + AsInt(Le32At(file, trailerAt));
    const std::int64_t y0 = std::int64_t{LayerY[layer]} + AsInt(Le32At(file, trailerAt + 4));
    const Span2D vis = Visible(x0, y0, w, ht, Width(), Height());
    const std::size_t line = AsSize(RowStep());
    for (int r = vis.Y1; r < vis.Y2; ++r) {
        std::uint8_t* d = Bits() + AsSize(y0 + r) * line + (x0 + vis.X1) * 3;
        const std::size_t i0 = AsSize(r) * AsSize(w) + AsSize(vis.X1);
        const std::uint8_t* a = file.data() + alphaAt + i0;
        const std::uint8_t* s = file.data() + pixelsAt + i0 * 3;
        for (int x = vis.X1; x < vis.X2; ++x, d += 3, s += 3, ++a) {
            if (*a == 0) continue;
            if (*a == 255) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                continue;
            }
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] + (((s[c] - d[c]) * *a) >> 8));
        }
    }
    FlushPixels();
    return true;
}

bool TMyGraphic::DrawBmp(std::span<const std::uint8_t> file, const PictureHeader& h) {
    if (!PictureSizeAccepted(h.Width, h.Height)) return false;
    TBitmap picture;
    if (!picture.LoadBmp(file.data(), file.size())) return false;
    if (picture.PixelFormat() == TPixelFormat::pf4bit) {
        // The platform keeps 4-bit files as they are; draw them as 24 bits.
        TBitmap wide;
        wide.SetSize(picture.Width(), picture.Height());
        for (int y = 0; y < picture.Height(); ++y) {
            const std::uint8_t* s = picture.ScanLine(y);
            std::uint8_t* d = wide.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x, d += 3) {
                const std::uint32_t c = picture.Palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
                d[0] = c & 0xFF;
                d[1] = (c >> 8) & 0xFF;
                d[2] = (c >> 16) & 0xFF;
            }
        }
        return DrawBmpPicture(wide, h.BitCount == 24);
    }
    return DrawBmpPicture(picture, h.BitCount == 24);
}

bool TMyGraphic::DrawBmpPicture(const TBitmap& picture, bool plain24) {
    const int w = picture.Width(), h = picture.Height();
    std::int64_t x0 = 0, y0 = 0;
    if (plain24) {
        // A plain 24-bit BMP sits at the layer position, counted from the top.
        if (CurrentLayer == 0) SetSize(w, h);
        const int layer = std::clamp(CurrentLayer, 0, LayerCount - 1);
        x0 = LayerX[layer];
        y0 = LayerY[layer];
    } else {
        SetSize(w, h);
    }
    const Span2D vis = Visible(x0, y0, w, h, Width(), Height());
    if (!vis.Empty()) {
        const TRect dest{static_cast<int>(x0 + vis.X1), static_cast<int>(y0 + vis.Y1), static_cast<int>(x0 + vis.X2),
                         static_cast<int>(y0 + vis.Y2)};
        Canvas.CopyRect(dest, picture.Canvas, TRect{vis.X1, vis.Y1, vis.X2, vis.Y2});
    }
    MarkBuilt();
    return true;
}

bool TMyGraphic::LoadFromBytes(std::span<const std::uint8_t> file) {
    const PictureHeader h = ReadPictureHeader(file);
    switch (h.Kind) {
        case PictureKind::Opaque:
            if (!PictureSizeAccepted(h.Width, h.Height)) return true;  // draws nothing
            ResetBits(file);
            DrawOpaque(h.Type, h.Width, h.Height);
            return true;
        case PictureKind::Alpha:
            if (!PictureSizeAccepted(h.Width, h.Height)) return true;
            ResetBits(file);
            DrawAlpha(h.Type, h.Width, h.Height, h.OffsetX, h.OffsetY);
            return true;
        case PictureKind::AlphaBmp:
            if (!PictureSizeAccepted(h.Width, h.Height)) return true;
            return DrawAlphaBmp(file, h);
        case PictureKind::Bmp:
            return DrawBmp(file, h);
    }
    return false;
}

void TMyGraphic::LoadFromFile(const char* name) {
    if (!name) name = "";
    MarkSeen(name);
    const std::string path = ImagePath(name);
    LoadingNotify(true);
    bool drawn = false;
    try {
        std::vector<std::uint8_t> file;
        // A name that would leave the picture folder is a missing file.
        if (StaysInFolder(name) && ReadWholeFile(path.c_str(), file, PictureMaxFileSize))
            drawn = LoadFromBytes(file);
    } catch (const std::bad_alloc&) {
        drawn = false;
    }
    if (!drawn) ShowMessage(ImagePath(SjisToUtf8(name).c_str()) + "というファイルがありません。");
    LoadingNotify(false);
}

bool TMyGraphic::DecodeAlphaPlanes(std::span<const std::uint8_t> file, std::uint8_t* colour, std::uint8_t* alpha) {
    const PictureHeader h = ReadPictureHeader(file);
    if (!PictureSizeAccepted(h.Width, h.Height)) return false;
    const std::size_t area = Area(h.Width, h.Height);
    if (h.Kind == PictureKind::Alpha) {
        std::vector<std::uint8_t> planes(4 * area, 0);
        ResetBits(file);
        DecodeOwnAlphaPlanes(h.Type, h.Width, h.Height, planes.data());
        std::memcpy(alpha, planes.data(), area);
        for (std::size_t i = 0; i < area; ++i)
            for (std::size_t c = 0; c < 3; ++c) colour[3 * i + c] = planes[(1 + c) * area + i];
        return true;
    }
    if (h.Kind == PictureKind::AlphaBmp) {
        std::size_t pixelsAt, alphaAt, trailerAt;
        if (!AlphaBmpLayout(file, h, pixelsAt, alphaAt, trailerAt)) return false;
        std::memcpy(colour, file.data() + pixelsAt, 3 * area);
        std::memcpy(alpha, file.data() + alphaAt, area);
        return true;
    }
    return false;
}

// ---- viewing ------------------------------------------------------------------------------

bool DecodePicture(std::span<const std::uint8_t> file, RgbaImage& out) {
    const PictureHeader h = ReadPictureHeader(file);
    TMyGraphic g;
    if (h.Kind == PictureKind::Alpha || h.Kind == PictureKind::AlphaBmp) {
        if (!PictureSizeAccepted(h.Width, h.Height)) return false;
        const std::size_t w = AsSize(h.Width), ht = AsSize(h.Height);
        const std::size_t area = w * ht;
        std::vector<std::uint8_t> colour(3 * area), alpha(area);
        if (!g.DecodeAlphaPlanes(file, colour.data(), alpha.data())) return false;
        out.Width = h.Width;
        out.Height = h.Height;
        out.HasAlpha = true;
        out.Pixels.assign(4 * area, 0);
        for (std::size_t y = 0; y < ht; ++y) {
            const std::size_t row = (ht - 1 - y) * w;  // bottom row first
            for (std::size_t x = 0; x < w; ++x) {
                const std::uint8_t* s = colour.data() + (row + x) * 3;
                std::uint8_t* d = out.Pixels.data() + (y * w + x) * 4;
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = alpha[row + x];
            }
        }
        return true;
    }
    if (h.Kind == PictureKind::Opaque) {
        if (!PictureSizeAccepted(h.Width, h.Height)) return false;
        g.SetSize(h.Width, h.Height);
        g.Fill(0);
    }
    if (!g.LoadFromBytes(file) || g.Width() == 0 || g.Height() == 0) return false;
    out.Width = g.Width();
    out.Height = g.Height();
    out.HasAlpha = false;
    out.Pixels.assign(Area(out.Width, out.Height) * 4, 255);
    for (int y = 0; y < out.Height; ++y) {
        const std::uint8_t* s = g.ScanLine(y);
        std::uint8_t* d = out.Pixels.data() + AsSize(y) * AsSize(out.Width) * 4;
        for (int x = 0; x < out.Width; ++x, s += 3, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return true;
}
