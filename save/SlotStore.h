// SPDX-License-Identifier: GPL-3.0-or-later
// The save slots as the game keeps them: a slot is written whole from the
// game's state, or read whole and checked in every part before anything of
// it is loaded; a slot that is not whole, or holds what the game cannot take,
// is refused whole. See SlotFile.h for the layout.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "graphics/BGraphic.h"
#include "save/SlotFile.h"
#include "text/HeroNames.h"

// The block after the header, the interpreter's: the store writes it, has it
// checked and loads it through this, without knowing its layout.
class SlotBlock {
public:
    // Appends the block.
    virtual void Save(std::vector<std::uint8_t>& out) const = 0;
    // True when the bytes are one whole block the game can load.
    virtual bool Check(const std::uint8_t* data, std::size_t size) const = 0;
    // Loads a block that Check accepts.
    virtual void Load(const std::uint8_t* data, std::size_t size) = 0;

protected:
    ~SlotBlock() = default;
};

// The block of an owner with SaveState, CheckState and LoadState.
template <class Owner>
class SlotBlockOf final : public SlotBlock {
public:
    explicit SlotBlockOf(Owner& owner) : Of(owner) {}
    void Save(std::vector<std::uint8_t>& out) const override { Of.SaveState(out); }
    bool Check(const std::uint8_t* data, std::size_t size) const override { return Of.CheckState(data, size); }
    void Load(const std::uint8_t* data, std::size_t size) override { Of.LoadState(data, size); }

private:
    Owner& Of;
};

// What a slot keeps of the window's state besides the block.
struct SlotGame {
    THeroNames& Names;
    BGraphic* Pictures[kSlotPictureCount];
    std::uint8_t& MusicState;
    char (&MusicName)[kSlotMusicNameSize];
};

// The header of the game's state, stamped with the local time of now.
SlotHeader MakeSlotHeader(const SlotGame& game, std::time_t now);

// True when the bytes are a slot the game can load: a whole header whose
// hero names the message window can show, and a block that the block
// accepts. header then holds the header.
bool CheckSlot(const std::uint8_t* data, std::size_t size, const SlotBlock& block, SlotHeader& header);

// Writes slot n (1..20) of folder: the header of the game's state at now,
// then the block. The file is replaced whole or not at all; when it cannot
// be written, "書き込めません。" is shown, the earlier slot stays as it was
// and the result is false.
bool SaveSlotFile(const char* folder, int n, const SlotGame& game, const SlotBlock& block,
                  std::time_t now = std::time(nullptr));

// Reads slot n of folder whole and checks it (CheckSlot). A slot that is
// missing or refused shows "指定ファイルが読み込めません。", changes nothing
// and gives false. Otherwise the names, the layer lists (each picture marked
// for rebuilding), the music name and the block are loaded, and
// savedMusicState is the music state at saving (game.MusicState itself is
// left as it is: the caller stops what plays before it opens the saved piece).
bool LoadSlotFile(const char* folder, int n, SlotGame& game, SlotBlock& block, std::uint8_t& savedMusicState);
// The same for a slot file at path (the quick slot).
bool SaveSlotAt(const std::string& path, const SlotGame& game, const SlotBlock& block,
                std::time_t now = std::time(nullptr));
bool LoadSlotAt(const std::string& path, SlotGame& game, SlotBlock& block, std::uint8_t& savedMusicState);
