// SPDX-License-Identifier: GPL-3.0-or-later
// The flags file's and the seen list's targets. "usr0.dat" is read as the
// game's "init" reads it (flags, settings handed to the window) and written
// back; "prof.dat" is read, asked about and marked as the gallery and the
// picture loader do, and written back. The seeds: files as the program
// writes them, and cut ones.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "graphics/BGraphic.h"
#include "interp/SystemFlags.h"

int FuzzFlags(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = [] {
        const std::string f = fuzzing::MakeFolder("flags");
        const char script[] = "#init\r\n#END\r\n";
        fuzzing::WriteBytes(f + "maincon.scs", reinterpret_cast<const std::uint8_t*>(script), sizeof script - 1);
        return f;
    }();
    if (!fuzzing::WriteBytes(folder + "usr0.dat", data, size)) return 0;
    fuzzing::Game game(folder);
    game.S->ReadSystemFlags();
    game.S->CollectSystemFlags();
    StoredSettings settings;
    WriteSystemFlagsFile((folder + "usr0.dat").c_str(), game.S->FlagCache, settings);
    return 0;
}

int FuzzSeenList(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("seen");
    BGraphic::SetDataFolder(folder.c_str());
    if (!fuzzing::WriteBytes(folder + "prof.dat", data, size)) return 0;
    BGraphic::LoadSeenList();
    // Names the way scripts and the gallery give them.
    const char* const names[] = {"BG1.gsa", "bg1", "cg\\event\\bg2.gsa", "a.b.c", "", "TOWER.GSA"};
    for (const char* name : names) {
        BGraphic::IsSeen(name);
        BGraphic::MarkSeen(name);
    }
    // The list's own names too.
    for (int i = 0; i < BGraphic::SeenTableSize && i < BGraphic::SeenCount; ++i) {
        char name[sizeof BGraphic::SeenTable[i].Name + 1] = {};
        std::memcpy(name, BGraphic::SeenTable[i].Name, sizeof BGraphic::SeenTable[i].Name);
        BGraphic::MarkSeen(name);
    }
    BGraphic::SaveSeenList();
    return 0;
}

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

FuzzSeeds FlagsSeeds() {
    std::vector<std::uint8_t> full(100, 0), cut(37, 1);
    for (std::size_t i = 0; i < full.size(); i += 4) full[i] = static_cast<std::uint8_t>(i / 4);
    full[12] = 3;  // a music source beyond the three
    return {{"usr0.dat", full}, {"short.dat", cut}, {"empty.dat", {}}};
}

FuzzSeeds SeenListSeeds() {
    return {{"prof.dat", Bytes("4\nBG1 0\nBG2 191404604\nBG3 0\nTOWER 936700674\n")},
            {"count.dat", Bytes("250\nA 1\n")},
            {"bad.dat", Bytes("x\n\nNAME_LONGER_THAN_ELEVEN 12\n-3 4\n")}};
}
