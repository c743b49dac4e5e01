// SPDX-License-Identifier: GPL-3.0-or-later
// The system flags file and the statements that touch the flags.
#include "interp/SystemFlags.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "interp/Scenario.h"
#include "platform/Bytes.h"
#include "platform/Files.h"

const char* const SystemFlagNames[kFlagCacheSize] = {
    "clearinit", "cleargame", "clearend1", "clearend2", "clearend3", "clearend4", "clearend5",
    "clearend6", "clearend7", "h1",        "h2",        "h3",        "h4",        "h5",
    "h6",        "h7",        "h8",        "h9",        "h10",       "h11",       "h12",
};

bool IsSystemFlagName(const char* name) {
    if (strcasecmp(name, "systemmode") == 0) return true;
    for (const char* flag : SystemFlagNames)
        if (strcasecmp(name, flag) == 0) return true;
    return false;
}

namespace {

// File index of each cache entry from clearend1 on (indexes 6 .. 24).
constexpr int kFileFirstEnd = 6;

}  // namespace

// Pre-scan "init": the flag variables with the cached values.
void Scenario::DeclareSystemFlags() {
    DeclareVariable("cleargame", FlagCache[kClearGame]);
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) DeclareVariable(SystemFlagNames[i], FlagCache[i]);
    DeclareVariable("clearinit", FlagCache[kClearInit]);
    DeclareVariable("systemmode", 0);
}

void Scenario::ReadSystemFlags() {
    char path[kFolderCapacity + 16];
    std::snprintf(path, sizeof path, "%s%s", SaveFolder, "usr0.dat");
    std::FILE* f = OpenFile(path, "rb");
    if (!f) return;  // a first run: the flags keep their declared values
    std::uint8_t bytes[kSystemFlagsFileValues * 4] = {};
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    (void)got;  // values the file lacks stay 0
    std::int32_t v[kSystemFlagsFileValues];
    for (int i = 0; i < kSystemFlagsFileValues; ++i) v[i] = GetLE32(bytes + 4 * i);

    FlagCache[kClearInit] = v[0];
    SetVariable("clearinit", v[0]);
    FlagCache[kClearGame] = v[1];
    SetVariable("cleargame", v[1]);
    Handover([&] { Host.Pictures.SetSpeedTestTime(v[2]); });
    const auto source = static_cast<std::uint8_t>(v[3] >= 0 && v[3] <= 2 ? v[3] : 2);
    Handover([&] { Host.Sound.ApplyStoredMusicSource(source); });
    // The stored message-window state is not used: the window goes to state 0.
    Handover([this] { Host.Text.ApplyWindowState(0); });
    Handover([&] { Host.Text.SetTextSpeed(v[5] != 0); });
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) {
        FlagCache[i] = v[kFileFirstEnd + i - kClearEnd1];
        SetVariable(SystemFlagNames[i], FlagCache[i]);
    }
}

void Scenario::CollectSystemFlags() {
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) FlagCache[i] = GetVariable(SystemFlagNames[i]);
    for (int i = kClearEnd1; i < kClearEnd1 + kEndingCount; ++i) {
        if (FlagCache[i] != 0) {
            FlagCache[kClearGame] = 1;
            SetVariable("cleargame", 1);
            break;
        }
    }
}

// Runs "init": the file, then the first-run speed test.
void Scenario::InitStatement() {
    ReadSystemFlags();
    FlagCache[kClearInit] = GetVariable("clearinit");
    if (FlagCache[kClearInit] == 0) {
        Handover([this] { Host.Pictures.SpeedTest(); });
        FlagCache[kClearInit] = 1;
        SetVariable("clearinit", 1);
    }
    // A speed test the program's end cut short is run again next time.
    if (!Terminated()) SystemFlagsRead = 1;
}

bool WriteSystemFlagsFile(const char* path, const std::int32_t (&cache)[kFlagCacheSize],
                          const StoredSettings& settings) {
    std::int32_t v[kSystemFlagsFileValues];
    v[0] = cache[kClearInit];
    v[1] = cache[kClearGame];
    v[2] = settings.SpeedTestTime;
    v[3] = settings.MusicSource;
    v[4] = settings.WindowState;
    v[5] = settings.FastText;
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) v[kFileFirstEnd + i - kClearEnd1] = cache[i];
    std::uint8_t bytes[kSystemFlagsFileValues * 4];
    for (int i = 0; i < kSystemFlagsFileValues; ++i) PutLE32(bytes + 4 * i, v[i]);
    return WriteFileAtomic(path, bytes, sizeof bytes);
}
