// The system flags file and the statements that touch the flags.
#include "interp/SystemFlags.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "app/MainForm.h"
#include "interp/Scenario.h"
#include "platform/Files.h"
#include "text/MessageWindow.h"

std::int32_t FlagCache[kFlagCacheSize] = {};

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

void PutInt32(std::uint8_t* out, std::int32_t v) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out[2] = static_cast<std::uint8_t>(u >> 16);
    out[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetInt32(const std::uint8_t* in) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | (static_cast<std::uint32_t>(in[1]) << 8) |
                                     (static_cast<std::uint32_t>(in[2]) << 16) |
                                     (static_cast<std::uint32_t>(in[3]) << 24));
}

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
    std::snprintf(path, sizeof path, "%s%s", BaseFolder, "usr0.dat");
    std::FILE* f = OpenFile(path, "rb");
    if (!f) return;  // a first run: the flags keep their declared values
    std::uint8_t bytes[kSystemFlagsFileValues * 4] = {};
    const std::size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    (void)got;  // values the file lacks stay 0
    std::int32_t v[kSystemFlagsFileValues];
    for (int i = 0; i < kSystemFlagsFileValues; ++i) v[i] = GetInt32(bytes + 4 * i);

    FlagCache[kClearInit] = v[0];
    SetVariable("clearinit", v[0]);
    FlagCache[kClearGame] = v[1];
    SetVariable("cleargame", v[1]);
    Form.SpeedTestTime = v[2];
    Form.StoredMusicSource = static_cast<std::uint8_t>(v[3] >= 0 && v[3] <= 2 ? v[3] : 2);
    Handover(&TMainForm::ApplyStoredMusicSource);
    Form.RequestKind = 0;
    Handover(&TMainForm::ApplyWindowState);
    Form.SetTextSpeed(v[5] != 0);
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) {
        FlagCache[i] = v[kFileFirstEnd + i - kClearEnd1];
        SetVariable(SystemFlagNames[i], FlagCache[i]);
    }
}

void Scenario::CollectSystemFlags() {
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) FlagCache[i] = GetVariable(SystemFlagNames[i]);
    for (int i = kClearEnd1; i < kClearEnd1 + 7; ++i) {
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
        Handover(&TMainForm::SpeedTest);
        FlagCache[kClearInit] = 1;
        SetVariable("clearinit", 1);
    }
}

// GUI thread: the interpreter is blocked in this hand-over, or the title
// menu calls it while the interpreter waits for the menu's answer. The file
// is replaced whole, so a failed write leaves the earlier one.
void TMainForm::WriteSystemFlags() {
    if (ScenarioThread) ScenarioThread->CollectSystemFlags();
    std::int32_t v[kSystemFlagsFileValues];
    v[0] = FlagCache[kClearInit];
    v[1] = FlagCache[kClearGame];
    v[2] = SpeedTestTime;
    v[3] = MusicSource;
    v[4] = MessageWindow ? MessageWindow->DisplayState : 0;
    v[5] = FastText;
    for (int i = kClearEnd1; i < kFlagCacheSize; ++i) v[kFileFirstEnd + i - kClearEnd1] = FlagCache[i];
    std::uint8_t bytes[kSystemFlagsFileValues * 4];
    for (int i = 0; i < kSystemFlagsFileValues; ++i) PutInt32(bytes + 4 * i, v[i]);
    char path[kFolderCapacity + 16];
    std::snprintf(path, sizeof path, "%s%s", GameFolder, "usr0.dat");
    WriteFileAtomic(path, bytes, sizeof bytes);  // a file that cannot be written is ignored
}
