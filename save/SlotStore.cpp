// SPDX-License-Identifier: GPL-3.0-or-later
#include "save/SlotStore.h"

#include <cstring>

#include "platform/Dialogs.h"
#include "platform/Files.h"

// Moves the game's state to and from slot files. Saving collects a header here, encodes it, lets
// the SlotBlock append its bytes and writes the whole buffer at once. Loading reads the file into
// memory, has CheckSlot judge header and block, and only then copies anything into the game. The
// numbered functions check the slot number and leave the work to SaveSlotAt and LoadSlotAt.
SlotHeader MakeSlotHeader(const SlotGame& game, std::time_t now) {
    SlotHeader header;
    std::tm local{};
    localtime_r(&now, &local);
    FormatSlotTimestamp(local, header.Timestamp);
    header.Names = game.Names;
    for (int i = 0; i < kSlotPictureCount; ++i) game.Pictures[i]->WriteLayers(header.Layers[i]);
    header.MusicState = game.MusicState;
    std::memcpy(header.MusicName, game.MusicName, sizeof header.MusicName);
    return header;
}

// The order matters: decoding refuses fewer than 1163 bytes, so the subtraction for the block's
// size cannot wrap, and it makes sure the names end in a NUL before they are examined.
bool CheckSlot(const std::uint8_t* data, std::size_t size, const SlotBlock& block, SlotHeader& header) {
    return DecodeSlotHeader(data, size, header) && HeroNamesPrintable(header.Names) &&
           block.Check(data + kSlotHeaderSize, size - kSlotHeaderSize);
}

bool SaveSlotFile(const char* folder, int n, const SlotGame& game, const SlotBlock& block, std::time_t now) {
    // A number such as 0 or 21 gives false without a message, before a path is built.
    if (n < 1 || n > kSlotCount) return false;
    return SaveSlotAt(SlotFileName(folder, n), game, block, now);
}

bool LoadSlotFile(const char* folder, int n, SlotGame& game, SlotBlock& block, std::uint8_t& savedMusicState) {
    if (n < 1 || n > kSlotCount) return false;
    return LoadSlotAt(SlotFileName(folder, n), game, block, savedMusicState);
}

bool SaveSlotAt(const std::string& path, const SlotGame& game, const SlotBlock& block, std::time_t now) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kSlotHeaderSize + 4096);
    EncodeSlotHeader(MakeSlotHeader(game, now), bytes);
    // The buffer was empty before the header went in, so the block starts at offset 1163, where
    // loading looks for it.
    block.Save(bytes);
    // The slot is replaced whole or not at all: a failed write keeps the old one.
    if (WriteFileAtomic(path.c_str(), bytes.data(), bytes.size())) return true;
    ShowMessage("書き込めません。");
    return false;
}

bool LoadSlotAt(const std::string& path, SlotGame& game, SlotBlock& block, std::uint8_t& savedMusicState) {
    std::vector<std::uint8_t> bytes;
    SlotHeader header;
    if (!ReadWholeFile(path.c_str(), bytes, kSlotFileLimit) || !CheckSlot(bytes.data(), bytes.size(), block, header)) {
        ShowMessage("指定ファイルが読み込めません。");
        return false;
    }
    // From here on nothing can refuse the slot, so the game never ends up with half of it.
    game.Names = header.Names;
    for (int i = 0; i < kSlotPictureCount; ++i) game.Pictures[i]->ReadLayers(header.Layers[i], BGraphic::LayerRecordSize);
    std::memcpy(game.MusicName, header.MusicName, sizeof game.MusicName);
    savedMusicState = header.MusicState;
    block.Load(bytes.data() + kSlotHeaderSize, bytes.size() - kSlotHeaderSize);
    return true;
}
