// SPDX-License-Identifier: GPL-3.0-or-later
// The system flags: facts that outlive a game (endings reached, the game
// completed, twelve story flags, the first-run speed test), kept in the
// script's variables, in the interpreter's FlagCache and in "usr0.dat".
//
// "usr0.dat": 25 little-endian int32, 100 bytes, no header:
//   0 clearinit  1 cleargame  2 SpeedTestTime  3 MusicSource
//   4 message-window state (not used when read)  5 FastText
//   6..12 clearend1..clearend7   13..24 h1..h12
// A shorter file reads 0 for what it lacks.
#pragma once
#include <cstdint>

// Indexes of FlagCache.
enum SystemFlag : int {
    kClearInit = 0,
    kClearGame = 1,
    kClearEnd1 = 2,   // .. kClearEnd1 + 6 = clearend7
    kH1 = 9,          // .. kH1 + 11 = h12
    kFlagCacheSize = 21,
};
constexpr int kEndingCount = 7;  // clearend1 .. clearend7

// The variable name of each cache entry ("clearinit", "cleargame",
// "clearend1" .. "clearend7", "h1" .. "h12").
extern const char* const SystemFlagNames[kFlagCacheSize];

// True for the 22 system-flag variables (the cached ones and "systemmode"),
// any letter case.
bool IsSystemFlagName(const char* name);

constexpr int kSystemFlagsFileValues = 25;

// The settings the file keeps beside the flags, as the host holds them.
struct StoredSettings {
    std::int32_t SpeedTestTime = 0;
    std::int32_t MusicSource = 0;
    std::int32_t WindowState = 0;
    std::int32_t FastText = 0;
};

// Writes "usr0.dat" at path from the cache and the settings, replacing the
// file whole; false when it cannot be written.
bool WriteSystemFlagsFile(const char* path, const std::int32_t (&cache)[kFlagCacheSize],
                          const StoredSettings& settings);
