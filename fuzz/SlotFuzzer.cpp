// libFuzzer target for the save slot reader: the input is a slot file. It is
// read as a load reads it (the header, each picture's layer record and the
// interpreter's block), and when accepted the pictures are rebuilt from
// their layer lists and the game runs on from the resume point for a few
// pages. A slot either is refused whole or loads into a game that runs:
// nothing may read or write outside a table.
#include <cstdint>
#include <cstdio>

#include "fuzz/SlotHarness.h"
#include "graphics/BGraphic.h"
#include "save/SlotFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = slotfuzz::MakeFolder();
    static TMyGraphic pictures[kSlotPictureCount];
    static bool once = [] {
        BGraphic::SetImageFolder((folder + "/").c_str());
        BGraphic::SetDataFolder((folder + "/").c_str());
        return true;
    }();
    (void)once;

    SlotHeader header;
    if (!DecodeSlotHeader(data, size, header)) return 0;
    slotfuzz::Game game(folder);
    Scenario& s = *game.S;
    const std::uint8_t* block = data + kSlotHeaderSize;
    const std::size_t blockSize = size - kSlotHeaderSize;
    if (!s.CheckState(block, blockSize)) return 0;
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
