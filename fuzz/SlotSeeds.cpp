// slot_fuzzer_seeds DIR: writes well-formed slot files for the slot fuzzer's
// starting corpus: the fuzz game saved at a few points of its story.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/SlotHarness.h"
#include "save/SlotFile.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: slot_fuzzer_seeds DIR\n");
        return 2;
    }
    const std::string folder = slotfuzz::MakeFolder();
    slotfuzz::Game game(folder);
    Scenario& s = *game.S;
    const std::int32_t size = s.ScriptSize();
    int written = 0;
    // Four resume positions in the script's bytes: the start, a quarter, half and 8 bytes before
    // the end. They are plain offsets and need not fall on the start of a line.
    for (std::int32_t resume : {0, size / 4, size / 2, size - 8}) {
        SlotHeader h;
        std::memcpy(h.Timestamp, "010305090402", 12);
        std::strcpy(h.Names.FamilyNameKanji, "\x8e\x52\x93\x63");
        h.Layers[0][0] = 1;                              // layer 0 in use
        std::memcpy(h.Layers[0] + 9, "bg1.gsa", 8);      // its name
        h.MusicState = static_cast<std::uint8_t>(written % 4);
        std::strcpy(h.MusicName, "ref.mid");
        s.PageStartPos = resume;
        // Depth alternates 0, 1, 0, 1 over the four files, so both a save outside a subroutine and
        // one inside it are covered.
        s.CallDepth = written % 2;
        s.ReturnPositions[0] = size / 3;
        std::vector<std::uint8_t> bytes;
        // The header must go in first: SaveState adds its block to the same bytes, and a reader
        // looks for that block right after the header.
        EncodeSlotHeader(h, bytes);
        s.SaveState(bytes);
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(written++) + ".usr";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) return 1;
        std::fclose(f);
    }
    std::remove((folder + "/maincon.scs").c_str());
    return 0;
}
