// SPDX-License-Identifier: GPL-3.0-or-later
// The save slot reader's target: the input is a slot file. It is checked
// and read as a load does it (the header with its names, each picture's
// layer record and the interpreter's block) into a small game with
// variables, two menus, a subroutine and if blocks; when accepted, the
// pictures are rebuilt from their layer lists and the game runs on from the
// resume point for a few pages. A slot either is refused whole or loads
// into a game that runs: nothing may read or write outside a table. The
// seeds: that game saved at a few points of its story.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "graphics/BGraphic.h"
#include "save/SlotStore.h"

namespace {

// "あいう": story text is full-width.
const char* const kScript =
    "#int score = 3\r\n#int count\r\n#init\r\n"
    "\x82\xa0\x82\xa2\x82\xa4\r\n%\r\n"
    "#menu walk\r\n#item 0\r\n#item \"\x82\xa0\"\r\n#case 1\r\n\x82\xa0\r\n%\r\n#default\r\n#count = count + 1\r\n"
    "#item \"\x82\xa2\"\r\n#gosub sub\r\n#endmenu\r\n"
    "#if score > 2\r\n\x82\xa4\r\n%\r\n#else\r\n#if count = 1\r\n\x82\xa2\r\n#endif\r\n#endif\r\n"
    "#menu talk\r\n#item \"\x82\xa4\"\r\n\x82\xa0\r\n%\r\n#endmenu\r\n#END\r\n"
    "#:sub\r\n#score = score + 1\r\n\x82\xa2\r\n%\r\n#return\r\n";

const std::string& SlotFolder() {
    static const std::string folder = [] {
        const std::string f = fuzzing::MakeFolder("slot");
        fuzzing::WriteBytes(f + "maincon.scs", reinterpret_cast<const std::uint8_t*>(kScript), std::strlen(kScript));
        return f;
    }();
    return folder;
}

}  // namespace

int FuzzSlot(const std::uint8_t* data, std::size_t size) {
    const std::string& folder = SlotFolder();
    static TMyGraphic pictures[kSlotPictureCount];
    BGraphic::SetImageFolder(folder.c_str());
    BGraphic::SetDataFolder(folder.c_str());

    fuzzing::Game game(folder);
    Scenario& s = *game.S;
    SlotHeader header;
    if (!CheckSlot(data, size, SlotBlockOf<Scenario>(s), header)) return 0;
    const std::uint8_t* block = data + kSlotHeaderSize;
    const std::size_t blockSize = size - kSlotHeaderSize;
    for (int i = 0; i < kSlotPictureCount; ++i) {
        pictures[i].SetSize(64, 48);
        pictures[i].ReadLayers(header.Layers[i], BGraphic::LayerRecordSize);
        pictures[i].Rebuild();
    }
    s.LoadState(block, blockSize);
    // What a load leaves saves again into a block a load accepts.
    std::vector<std::uint8_t> again;
    s.PageStartPos = s.PendingSeek;
    s.SaveState(again);
    if (!s.CheckState(again.data(), again.size())) __builtin_trap();
    // The game goes on from the saved page.
    std::fseek(s.ScriptFile, s.PendingSeek, SEEK_SET);
    s.PendingSeek = -1;
    s.RunStatementLoop();
    return 0;
}

FuzzSeeds SlotSeeds() {
    fuzzing::Game game(SlotFolder());
    Scenario& s = *game.S;
    const std::int32_t size = s.ScriptSize();
    FuzzSeeds seeds;
    for (std::int32_t resume : {0, size / 4, size / 2, size - 8}) {
        const int n = static_cast<int>(seeds.size());
        SlotHeader h;
        std::memcpy(h.Timestamp, "010305090402", 12);
        std::strcpy(h.Names.FamilyNameKanji, "\x8e\x52\x93\x63");
        h.Layers[0][0] = 1;                          // layer 0 in use
        std::memcpy(h.Layers[0] + 9, "bg1.gsa", 8);  // its name
        h.MusicState = static_cast<std::uint8_t>(n % 4);
        std::strcpy(h.MusicName, "ref.mid");
        s.PageStartPos = resume;
        s.CallDepth = n % 2;
        s.ReturnPositions[0] = size / 3;
        std::vector<std::uint8_t> bytes;
        EncodeSlotHeader(h, bytes);
        s.SaveState(bytes);
        seeds.emplace_back("seed" + std::to_string(n) + ".usr", std::move(bytes));
    }
    return seeds;
}
