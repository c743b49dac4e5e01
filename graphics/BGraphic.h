// SPDX-License-Identifier: GPL-3.0-or-later
// BGraphic / TMyGraphic: the game's 24-bit off-screen pictures.
//
// BGraphic is the platform bitmap with the layer model (up to nine named
// picture files that Rebuild composes), the shared blend tables, the picture
// and data folders and the seen list of the gallery. TMyGraphic adds the
// picture loader (PictureDecoder.cpp): the own compressed format and BMP.
//
// Pixels are 3 bytes (blue, green, red); lines are stored bottom line first,
// so BottomRow() + n * RowStep() is line n counted upward from the bottom.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "platform/Bitmap.h"

// The size of the screen picture: the pages are pictures of this size, and
// a picture loaded as a base layer brings a smaller bitmap back to it.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

struct PictureHeader;

class BGraphic : public TBitmap {
public:
    static constexpr int LayerCount = 9;      // slots 0..8; SetLayer accepts 0..7
    static constexpr int LayerNameSize = 14;  // 13 characters and the NUL
    static constexpr int LayerRecordSize = 208;

    BGraphic();
    ~BGraphic() override;

    // ---- layer model -------------------------------------------------------
    byte LayerUsed[LayerCount] = {};                // 1 = slot in use
    char LayerName[LayerCount][LayerNameSize] = {};  // picture file of each layer
    bool NeedsRebuild = false;  // the layers changed since the pixels were built
    byte EmptyFlag = 1;         // no layer in use (a byte: it comes from save slots)
    // Left edge of each layer; for own-format pictures LayerY counts lines from
    // the bitmap's bottom line up to the picture's bottom line, for plain BMP
    // pictures it is the line of the top edge.
    std::int32_t LayerX[LayerCount] = {};
    std::int32_t LayerY[LayerCount] = {};
    // -1: blend with the picture's own alpha; 0..255: alpha scaled by this.
    std::int32_t LayerOpacity[LayerCount];
    std::int32_t CurrentLayer = 0;  // the layer LoadFromFile draws
    TRect ImageRect{};              // (0, 0, width, height) as last set by SetSize

    // Records a picture as layer 0..7 (other numbers are ignored); the name is
    // cut to 13 characters and layer 1 is placed 21 right and 115 up.
    void SetLayer(int layer, const char* name, int x, int y);
    // Layer 0..8; used the next time the layer's picture is loaded.
    void SetLayerOpacity(int layer, int value);
    // Layer 0..8: frees the slot, resets its opacity, asks for a rebuild.
    void RemoveLayer(int layer);
    // Frees every used slot; names, positions and opacities stay.
    void ClearLayers();
    // Loads every used layer in order over the current pixels (when needed).
    void Rebuild();
    // Names, use flags and positions of all slots, NeedsRebuild and EmptyFlag.
    static void CopyLayers(BGraphic& destination, const BGraphic& source);
    static void CopyLayers(BGraphic* destination, const BGraphic* source) { CopyLayers(*destination, *source); }
    // Same used slots with the same names, and neither needs a rebuild.
    static bool SameLayers(const BGraphic& a, const BGraphic& b);
    static bool SameLayers(const BGraphic* a, const BGraphic* b) { return SameLayers(*a, *b); }

    // The 208-byte layer record of a save slot: LayerUsed (9), LayerName
    // (9 x 14), LayerX (9 x int32 LE), LayerY (9 x int32 LE), EmptyFlag.
    // record holds LayerRecordSize bytes.
    void WriteLayers(std::uint8_t* record) const;
    bool WriteLayers(std::FILE* stream) const;  // false when the write failed
    // Reads size bytes of a record (a short record leaves the remaining
    // fields as they were) and asks for a rebuild.
    void ReadLayers(const std::uint8_t* record, std::size_t size);
    void ReadLayers(std::FILE* stream);
    // Every layer name of the record ends within its field.
    static bool LayerNamesTerminated(const std::uint8_t* record);

    // ---- pixels ------------------------------------------------------------
    // ImageRect := (0, 0, width, height); then the height, then the width.
    // Sizes the bitmap refuses (beyond MaxDimension) leave it as it was.
    void SetSize(int width, int height);
    // The bottom line's first byte (nullptr for an empty bitmap).
    std::uint8_t* BottomRow() { return ScanLine(Height() - 1); }
    // Bytes from a line to the line above it: 3 x width rounded up to 4.
    int RowStep() const { return Stride(); }
    // Copies Rect of this bitmap to (0, 0) of ACanvas with this bitmap's own
    // canvas copy mode.
    virtual void Draw(TCanvas& ACanvas, const TRect& Rect);
    virtual bool GetEmpty() const { return EmptyFlag != 0; }

    // Every channel c := MulTable[level][c] (level taken into 0..255).
    static void DarkenBitmap(TBitmap& bitmap, int level);
    static void DarkenBitmap(TBitmap* bitmap, int level) { DarkenBitmap(*bitmap, level); }
    // A translucent blue panel with an 8-pixel soft edge (message window).
    static void ShadePanel(TBitmap& bitmap, int level);
    static void ShadePanel(TBitmap* bitmap, int level) { ShadePanel(*bitmap, level); }

    // ---- loading -------------------------------------------------------------
    virtual void LoadFromFile(const char* name) = 0;
    // Called with true before a picture file is read and with false when it is
    // drawn (or missing), and once more after a Rebuild. No effect here.
    virtual void LoadingNotify(bool starting) {}

    // ---- class-wide tables ---------------------------------------------------
    // MulTable[i][j] = (i * j) >> 8; ScreenTable[i][j] = i * (255 - j) / 255 + j;
    // MaskTable[i][j] = 4i + 2j - 512 limited to 0..255. Built by the first
    // constructor (or BuildTables) and kept for the life of the process.
    static std::uint8_t MulTable[256][256];
    static std::uint8_t ScreenTable[256][256];
    static std::uint8_t MaskTable[256][256];
    static void BuildTables();
    // The entries as arithmetic, for loops the compiler turns into vector
    // code (a table lookup per byte does not vectorise): i, j in 0..255.
    static constexpr std::uint8_t Mul(unsigned i, unsigned j) { return static_cast<std::uint8_t>((i * j) >> 8); }
    static constexpr std::uint8_t MaskWeight(int i, int j) {
        const int w = 4 * i + 2 * j - 512;
        return static_cast<std::uint8_t>(w < 0 ? 0 : w > 255 ? 255 : w);
    }

    // ---- folders -------------------------------------------------------------
    // Both start as ".\". A folder ending in "\" or "/" takes the name as it
    // is; any other non-empty folder gets a "\" before the name.
    static void SetImageFolder(const char* path);
    static void SetDataFolder(const char* path);
    static std::string ImagePath(const char* name);
    static std::string DataPath(const char* name);
    static char ImageFolder[4096];
    static char DataFolder[4096];

    // ---- seen list (the gallery's "prof.dat") -------------------------------
    struct SeenEntry {
        char Name[12];       // base name, at most 11 characters, no extension
        std::uint32_t Mark;  // SeenKey(Name) once seen; anything else: not seen
    };
    static constexpr int SeenTableSize = 200;
    static SeenEntry SeenTable[SeenTableSize];
    static int SeenCount;

    // Normalises name in place (cut at the first '.', folders dropped, upper
    // case) and returns its 32-bit digest (FNV-1a).
    static std::uint32_t SeenKey(char* name);
    // Index of the first entry with this mark, or -1.
    static int FindSeen(std::uint32_t mark);
    static bool IsSeen(const char* name);
    // Marks the listed entry of name; true when it was marked already.
    static bool MarkSeen(const char* name);
    // Reads the data folder's "prof.dat". A data folder without one yet (a
    // fresh save folder) starts from gameFolder's (the game's own list of
    // gallery pictures), when given; the next save writes the data folder's.
    static void LoadSeenList(const char* gameFolder = nullptr);
    // Rewrites "prof.dat" (through a temporary file, so a failed write keeps
    // the old list); false when it could not be written.
    static bool SaveSeenList();
};

class TMyGraphic : public BGraphic {
public:
    // Every pixel := colour (0x00RRGGBB).
    void Fill(std::uint32_t colour);

    // Reads ImagePath(name) and draws it at layer CurrentLayer. A missing or
    // unreadable file shows "%sというファイルがありません。" and changes nothing.
    void LoadFromFile(const char* name) override;
    // The part of LoadFromFile after the file is read: decodes a file image
    // and draws it. False (nothing changed) when it is no picture the loader
    // can read. An own-format picture or BMP with alpha whose size is 0 or
    // less or beyond the limits of PictureFormat.h draws nothing.
    bool LoadFromBytes(std::span<const std::uint8_t> file);

    // Own-format alpha picture or BMP with alpha: its planes as stored, nothing
    // blended. colour: 3 x W x H bytes (blue, green, red), alpha: W x H bytes,
    // both bottom row first. False when the file is no such picture.
    bool DecodeAlphaPlanes(std::span<const std::uint8_t> file, std::uint8_t* colour, std::uint8_t* alpha);

    // The next n (1..8) bits of the stream, least significant bit first;
    // bytes past the end read as zero.
    unsigned ReadBits(int n);

    // Decoder state while a file is decoded.
    std::int32_t RowStride = 0;  // bytes from one decode row to the next
    std::uint64_t BitBuffer = 0;
    std::int32_t BitCount = 0;
    std::size_t BytePos = 0;            // next unread byte of the bit stream
    const std::uint8_t* BitData = nullptr;  // start of the bit stream
    std::size_t BitDataSize = 0;

private:
    void ResetBits(std::span<const std::uint8_t> file);
    template <int Step>
    void DecodePlane(std::uint8_t* buffer, std::size_t size, std::size_t origin, int width, int height,
                     int storedWidth, int storedHeight);
    void DecodeOwnAlphaPlanes(int type, int width, int height, std::uint8_t* planes);
    void DrawOpaque(int type, int width, int height);
    void DrawAlpha(int type, int width, int height, int offsetX, int offsetY);
    bool DrawAlphaBmp(std::span<const std::uint8_t> file, const PictureHeader& header);
    bool DrawBmp(std::span<const std::uint8_t> file, const PictureHeader& header);
    bool DrawBmpPicture(const TBitmap& picture, bool plain24);
    void FlushPixels();
    void MarkBuilt();
};
