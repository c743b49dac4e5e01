// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz targets: one per reader of outside data, each taking the bytes of
// one file. libFuzzer drives them (FuzzerMain.cpp); the test suite runs every
// target over its seeds, so an input that once crashed stays fixed once it
// is added there. Each returns 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using FuzzTarget = int (*)(const std::uint8_t* data, std::size_t size);
// Named inputs that reach deep into a target: valid files and near misses.
using FuzzSeeds = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

int FuzzPicture(const std::uint8_t* data, std::size_t size);   // a picture file, own format or BMP
int FuzzSlot(const std::uint8_t* data, std::size_t size);      // a save slot, loaded and run on
int FuzzScript(const std::uint8_t* data, std::size_t size);    // "maincon.scs", pre-scanned and run
int FuzzFlags(const std::uint8_t* data, std::size_t size);     // "usr0.dat"
int FuzzSeenList(const std::uint8_t* data, std::size_t size);  // "prof.dat"
int FuzzGlyphs(const std::uint8_t* data, std::size_t size);    // "gothic2.dat", text drawn from it
int FuzzBitmap(const std::uint8_t* data, std::size_t size);    // a BMP as the click map reads it
int FuzzAudio(const std::uint8_t* data, std::size_t size);     // a track, effect or MIDI piece, probed and decoded
int FuzzNames(const std::uint8_t* data, std::size_t size);     // a game's name table
int FuzzWindowConf(const std::uint8_t* data, std::size_t size);  // "window.conf"
int FuzzInput(const std::uint8_t* data, std::size_t size);     // a --input script
int FuzzReadText(const std::uint8_t* data, std::size_t size);  // "read.dat", the lines read

FuzzSeeds PictureSeeds();
FuzzSeeds SlotSeeds();
FuzzSeeds ScriptSeeds();
FuzzSeeds FlagsSeeds();
FuzzSeeds SeenListSeeds();
FuzzSeeds GlyphsSeeds();
FuzzSeeds BitmapSeeds();
FuzzSeeds AudioSeeds();
FuzzSeeds NamesSeeds();
FuzzSeeds WindowConfSeeds();
FuzzSeeds InputSeeds();
FuzzSeeds ReadTextSeeds();

struct FuzzTargetEntry {
    const char* Name;
    FuzzTarget Run;
    FuzzSeeds (*Seeds)();
};
inline const FuzzTargetEntry kFuzzTargets[] = {
    {"picture", FuzzPicture, PictureSeeds}, {"slot", FuzzSlot, SlotSeeds},
    {"script", FuzzScript, ScriptSeeds},    {"flags", FuzzFlags, FlagsSeeds},
    {"seenlist", FuzzSeenList, SeenListSeeds}, {"glyphs", FuzzGlyphs, GlyphsSeeds},
    {"bitmap", FuzzBitmap, BitmapSeeds},    {"audio", FuzzAudio, AudioSeeds},
    {"names", FuzzNames, NamesSeeds},       {"windowconf", FuzzWindowConf, WindowConfSeeds},
    {"input", FuzzInput, InputSeeds},       {"readtext", FuzzReadText, ReadTextSeeds},
};
