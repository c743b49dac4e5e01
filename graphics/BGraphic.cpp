// SPDX-License-Identifier: GPL-3.0-or-later
// BGraphic: the layer model, the blend tables, the folders and the pixel
// helpers shared by every off-screen picture.
#include "graphics/BGraphic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps up to nine layer slots that name picture files, and composes them into one 24-bit bitmap
// on request. Setters and record reads change only the slots and raise NeedsRebuild; Rebuild then
// sets CurrentLayer and calls the virtual LoadFromFile for each used slot, which draws over what
// is already there. The blend tables and the two folders are static, so every picture shares them.
// The pixel helpers write scan lines directly and then call the canvas's OnChange, when one is
// set.
std::uint8_t BGraphic::MulTable[256][256];
std::uint8_t BGraphic::ScreenTable[256][256];
std::uint8_t BGraphic::MaskTable[256][256];
char BGraphic::ImageFolder[4096] = ".\\";
char BGraphic::DataFolder[4096] = ".\\";

namespace {

// A layer name as a string: the field may hold 14 characters and no NUL
// when it came from a save slot.
struct LayerNameText {
    char Text[BGraphic::LayerNameSize + 1];
    explicit LayerNameText(const char (&field)[BGraphic::LayerNameSize]) {
        std::memcpy(Text, field, sizeof field);
        // The field can be full, so the extra byte supplies the NUL that string functions need.
        Text[BGraphic::LayerNameSize] = 0;
    }
};

bool AnyLayerUsed(const byte (&used)[BGraphic::LayerCount]) {
    return std::any_of(std::begin(used), std::end(used), [](byte b) { return b != 0; });
}

// An empty folder returns the bare name, with no separator that would turn it into a root path. A
// null name yields just the folder.
std::string JoinFolder(const char* folder, const char* name) {
    if (!name) name = "";
    const std::size_t n = std::strlen(folder);
    if (n == 0) return name;
    std::string path(folder);
    if (folder[n - 1] != '\\' && folder[n - 1] != '/') path += '\\';
    return path + name;
}

// Little-endian int32 fields, byte by byte so a short record sets only the
// bytes it holds.
void PutLe32(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void SetLe32Byte(std::int32_t& field, int byteIndex, std::uint8_t value) {
    auto u = static_cast<std::uint32_t>(field);
    // Clears the target byte before OR-ing in the new one, so the other three keep their old
    // values. Working unsigned avoids shifting into a sign bit.
    u = (u & ~(0xFFu << (8 * byteIndex))) | (static_cast<std::uint32_t>(value) << (8 * byteIndex));
    field = static_cast<std::int32_t>(u);
}

// Record layout: offsets of the five blocks.
constexpr std::size_t kUsedAt = 0, kNamesAt = 9, kXAt = 135, kYAt = 171, kEmptyAt = 207;

}  // namespace

void BGraphic::BuildTables() {
    // Once for the process, whichever thread comes first.
    static const bool built = [] {
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) {
                // Dividing by 256 rather than 255 means 255 is not quite neutral: 255 * 255 >> 8
                // is 254.
                MulTable[i][j] = static_cast<std::uint8_t>((i * j) >> 8);
                ScreenTable[i][j] = static_cast<std::uint8_t>(i * (255 - j) / 255 + j);
                // Two mid values of 128 give 512 + 256 - 512 = 256, limited to 255; i = 128 with j
                // = 0 gives 0.
                MaskTable[i][j] = static_cast<std::uint8_t>(std::clamp(4 * i + 2 * j - 512, 0, 255));
            }
        return true;
    }();
    (void)built;
}

BGraphic::BGraphic() {
    // The header gives this array no initial value, and zero would mean fully transparent rather
    // than "use the picture's own alpha".
    std::fill(std::begin(LayerOpacity), std::end(LayerOpacity), -1);
    SetPixelFormat(TPixelFormat::pf24bit);
    BuildTables();
}

BGraphic::~BGraphic() = default;

// ---- layer model -------------------------------------------------------------

void BGraphic::SetLayer(int layer, const char* name, int x, int y) {
    if (layer < 0 || layer > 7) return;
    // A null name counts as empty: the slot is still marked used, but Rebuild skips it.
    const std::size_t n = name ? strnlen(name, LayerNameSize - 1) : 0;
    if (n) std::memcpy(LayerName[layer], name, n);
    LayerName[layer][n] = 0;
    LayerUsed[layer] = 1;
    NeedsRebuild = true;
    EmptyFlag = 0;
    // Layer 1 is the figure layer; its positions are given relative to the
    // figure area of the screen.
    const std::int64_t lx = layer == 1 ? std::int64_t{x} + 21 : x;
    // The offset is added in 64 bits and then clamped, so a y near INT32_MAX saturates instead of
    // overflowing.
    const std::int64_t ly = layer == 1 ? std::int64_t{y} + 115 : y;
    LayerX[layer] = static_cast<std::int32_t>(std::clamp<std::int64_t>(lx, INT32_MIN, INT32_MAX));
    LayerY[layer] = static_cast<std::int32_t>(std::clamp<std::int64_t>(ly, INT32_MIN, INT32_MAX));
}

void BGraphic::SetLayerOpacity(int layer, int value) {
    if (layer < 0 || layer >= LayerCount) return;
    LayerOpacity[layer] = value;
}

void BGraphic::RemoveLayer(int layer) {
    if (layer < 0 || layer >= LayerCount) return;
    // Only the value 1 is cleared. Another non-zero byte read from a record stays, and still
    // counts as used when EmptyFlag is worked out.
    if (LayerUsed[layer] == 1) LayerUsed[layer] = 0;
    LayerOpacity[layer] = -1;
    NeedsRebuild = true;
    EmptyFlag = AnyLayerUsed(LayerUsed) ? 0 : 1;
}

void BGraphic::ClearLayers() {
    // The flag ends up true only if this call freed a slot; a request pending from before is
    // dropped when there was nothing to free.
    NeedsRebuild = false;
    for (byte& used : LayerUsed)
        if (used == 1) {
            used = 0;
            NeedsRebuild = true;
        }
    EmptyFlag = AnyLayerUsed(LayerUsed) ? 0 : 1;
}

// Slots are drawn in ascending order, so higher layers cover lower ones. The need is tested once
// before the loop, because drawing an opaque picture clears NeedsRebuild partway through.
void BGraphic::Rebuild() {
    if (!NeedsRebuild) {
        CurrentLayer = 0;
        return;
    }
    for (int layer = 0; layer < LayerCount; ++layer) {
        if (LayerUsed[layer] != 1 || LayerName[layer][0] == 0) continue;
        CurrentLayer = layer;
        LayerNameText name(LayerName[layer]);
        LoadFromFile(name.Text);
    }
    LoadingNotify(false);
    // Needed even after successful loads, since drawing an own-format alpha picture leaves the
    // flag alone.
    NeedsRebuild = false;
    CurrentLayer = 0;
}

// Pixels, opacities and CurrentLayer are not copied, so a destination that must look the same
// needs its pixels copied or rebuilt as well.
void BGraphic::CopyLayers(BGraphic& destination, const BGraphic& source) {
    if (&destination == &source) return;
    for (int i = 0; i < LayerCount; ++i) {
        std::memcpy(destination.LayerName[i], source.LayerName[i], LayerNameSize);
        destination.LayerUsed[i] = source.LayerUsed[i];
        destination.LayerX[i] = source.LayerX[i];
        destination.LayerY[i] = source.LayerY[i];
    }
    destination.NeedsRebuild = source.NeedsRebuild;
    destination.EmptyFlag = source.EmptyFlag;
}

// Positions and opacities are not compared: two pictures with the same names in different places
// count as the same. Names in unused slots are ignored.
bool BGraphic::SameLayers(const BGraphic& a, const BGraphic& b) {
    if (a.NeedsRebuild || b.NeedsRebuild) return false;
    for (int i = 0; i < LayerCount; ++i) {
        if (a.LayerUsed[i] != b.LayerUsed[i]) return false;
        if (a.LayerUsed[i] && std::strncmp(a.LayerName[i], b.LayerName[i], LayerNameSize) != 0) return false;
    }
    return true;
}

void BGraphic::WriteLayers(std::uint8_t* record) const {
    std::memcpy(record + kUsedAt, LayerUsed, sizeof LayerUsed);
    std::memcpy(record + kNamesAt, LayerName, sizeof LayerName);
    for (int i = 0; i < LayerCount; ++i) {
        PutLe32(record + kXAt + 4 * i, LayerX[i]);
        PutLe32(record + kYAt + 4 * i, LayerY[i]);
    }
    record[kEmptyAt] = EmptyFlag;
}

bool BGraphic::WriteLayers(std::FILE* stream) const {
    std::uint8_t record[LayerRecordSize];
    WriteLayers(record);
    // A null stream reports failure without writing.
    return stream && std::fwrite(record, 1, sizeof record, stream) == sizeof record;
}

void BGraphic::ReadLayers(const std::uint8_t* record, std::size_t size) {
    size = std::min<std::size_t>(size, LayerRecordSize);
    for (std::size_t at = 0; at < size; ++at) {
        const std::uint8_t v = record[at];
        if (at < kNamesAt) {
            LayerUsed[at - kUsedAt] = v;
        } else if (at < kXAt) {
            const std::size_t k = at - kNamesAt;
            LayerName[k / LayerNameSize][k % LayerNameSize] = static_cast<char>(v);
        } else if (at < kYAt) {
            const std::size_t k = at - kXAt;
            // Example: record offset 150 gives k = 15, which is byte 3 (the highest) of LayerX[3].
            SetLe32Byte(LayerX[k / 4], static_cast<int>(k % 4), v);
        } else if (at < kEmptyAt) {
            const std::size_t k = at - kYAt;
            SetLe32Byte(LayerY[k / 4], static_cast<int>(k % 4), v);
        } else {
            EmptyFlag = v;
        }
    }
    // Set even when no byte was read, so the next Rebuild reloads whatever the slots now hold.
    NeedsRebuild = true;
}

// Reads the record up to offset 134, so the caller must supply at least the use flags and all
// names.
bool BGraphic::LayerNamesTerminated(const std::uint8_t* record) {
    for (int i = 0; i < LayerCount; ++i)
        if (!std::memchr(record + kNamesAt + static_cast<std::size_t>(i * LayerNameSize), 0, LayerNameSize))
            return false;
    return true;
}

void BGraphic::ReadLayers(std::FILE* stream) {
    std::uint8_t record[LayerRecordSize];
    // A null stream or a short read gives a smaller n, and only those n bytes are applied.
    const std::size_t n = stream ? std::fread(record, 1, sizeof record, stream) : 0;
    ReadLayers(record, n);
}

// ---- pixels --------------------------------------------------------------------

void BGraphic::SetSize(int width, int height) {
    if (width > MaxDimension || height > MaxDimension) return;
    SetHeight(height);
    SetWidth(width);
    // Reads the size back from the bitmap, so the rectangle matches what was really accepted.
    ImageRect = TRect{0, 0, Width(), Height()};
}

void BGraphic::Draw(TCanvas& ACanvas, const TRect& Rect) {
    // The target canvas's mode is borrowed for this copy and must be put back for its other users.
    const TCopyMode saved = ACanvas.CopyMode;
    ACanvas.CopyMode = Canvas.CopyMode;
    ACanvas.CopyRect(TRect{0, 0, Rect.Width(), Rect.Height()}, Canvas, Rect);
    ACanvas.CopyMode = saved;
}

void BGraphic::DarkenBitmap(TBitmap& bitmap, int level) {
    if (bitmap.PixelFormat() != TPixelFormat::pf24bit) return;
    BuildTables();
    // One table row serves the whole picture: at level 128 a channel of 200 becomes 200 * 128 >> 8
    // = 100.
    const std::uint8_t* mul = MulTable[std::clamp(level, 0, 255)];
    const int bytes = bitmap.Width() * 3;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int i = 0; i < bytes; ++i) p[i] = mul[p[i]];
    }
    if (bitmap.Canvas.OnChange) bitmap.Canvas.OnChange(TRect{0, 0, bitmap.Width(), bitmap.Height()});
}

void BGraphic::ShadePanel(TBitmap& bitmap, int level) {
    if (bitmap.PixelFormat() != TPixelFormat::pf24bit) return;
    BuildTables();
    level = std::clamp(level, 0, 255);
    // R[0] = 255 at the outermost line, R[7] = level inside.
    int ramp[8];
    // With level 100, ramp[1] is 100 + 155 * 6 / 7 = 232 and ramp[7] is 100.
    for (int i = 0; i < 8; ++i) ramp[i] = level + (255 - level) * (7 - i) / 7;
    const int w = bitmap.Width(), h = bitmap.Height();
    // Weight of line i out of n. On the far side n - i runs from 7 down to 1, so the index stays
    // inside the ramp.
    auto edge = [&](int i, int n) {
        if (i < 8) return ramp[i];
        if (i > n - 8) return ramp[n - i];
        return level;
    };
    for (int y = 0; y < h; ++y) {
        const int vy = edge(y, h);
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            // The larger weight wins, so a pixel near either edge keeps more of the picture
            // beneath.
            const int m = std::max(edge(x, w), vy);
            // Only blue receives the added tint. With m = 100, a channel of 200 becomes 78, and
            // blue becomes 78 + 154 = 232. The two weights add up to 255, so the sum cannot exceed
            // a byte.
            p[0] = static_cast<std::uint8_t>(MulTable[m][p[0]] + MulTable[255 - m][255]);
            p[1] = MulTable[m][p[1]];
            p[2] = MulTable[m][p[2]];
        }
    }
    if (bitmap.Canvas.OnChange) bitmap.Canvas.OnChange(TRect{0, 0, w, h});
}

// ---- folders ---------------------------------------------------------------------

void BGraphic::SetImageFolder(const char* path) {
    // A path longer than 4095 bytes is cut and still terminated; null becomes an empty folder.
    std::snprintf(ImageFolder, sizeof ImageFolder, "%s", path ? path : "");
}

void BGraphic::SetDataFolder(const char* path) {
    std::snprintf(DataFolder, sizeof DataFolder, "%s", path ? path : "");
}

std::string BGraphic::ImagePath(const char* name) { return JoinFolder(ImageFolder, name); }
std::string BGraphic::DataPath(const char* name) { return JoinFolder(DataFolder, name); }

// ---- TMyGraphic pixels -------------------------------------------------------------

void TMyGraphic::Fill(std::uint32_t colour) {
    const std::uint8_t blue = colour & 0xFF, green = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
    // Null for an empty bitmap, in which case the zero height keeps the loop from touching it.
    std::uint8_t* line = BottomRow();
    const int step = RowStep();
    for (int y = 0; y < Height(); ++y, line += step) {
        std::uint8_t* p = line;
        for (int x = 0; x < Width(); ++x, p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
    if (Canvas.OnChange) Canvas.OnChange(TRect{0, 0, Width(), Height()});
}
