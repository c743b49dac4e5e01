// The interpreter's block of a save slot: where the page began, the menus'
// pick counters, the call stack, the case and if levels and the variables,
// every number a little-endian int32 (the case-skip flags are bytes).
//
//   resume point | m | m x (11 + 11 counters) | last menu | d | d return
//   positions, d return menus, d if-depths, d if-counts | 10 case-skip bytes |
//   10 case-open | case level | 20 if-stack | if depth | open ifs | v |
//   v x (40-byte name, value)
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Bytes.h"

namespace {

constexpr std::size_t kMenuBytes = 2 * ChoiceMenu::kItemSlots * 4;  // 88
constexpr std::size_t kFrameBytes = 4 * 4;                          // one call frame, 16
constexpr std::size_t kVariableBytes = kNameCapacity + 4;           // 44

// The 22 flags a load keeps set when either game had them set.
constexpr int kMergedFlagCount = kFlagCacheSize + 1;
const char* MergedFlagName(int i) { return i == 0 ? "systemmode" : SystemFlagNames[i - 1]; }

void Put(std::vector<std::uint8_t>& out, std::int32_t v) {
    std::uint8_t b[4];
    PutLE32(b, v);
    out.insert(out.end(), b, b + 4);
}

// Reads fields front to back; a read past the end gives 0 and marks the
// cursor short.
struct Cursor {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    bool Short = false;

    bool Has(std::size_t n) const { return !Short && n <= Size - At; }
    const std::uint8_t* Take(std::size_t n) {
        if (!Has(n)) {
            Short = true;
            return nullptr;
        }
        const std::uint8_t* p = Data + At;
        At += n;
        return p;
    }
    std::int32_t Int() {
        const std::uint8_t* p = Take(4);
        return p ? GetLE32(p) : 0;
    }
};

bool Within(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

void Scenario::SaveState(std::vector<std::uint8_t>& out) const {
    Put(out, PageStartPos);
    Put(out, MenuCount);
    for (int i = 0; i < MenuCount && i < kMenuCapacity; ++i) {
        for (std::int32_t v : Menus[i].PickCount) Put(out, v);
        for (std::int32_t v : Menus[i].SecondPickCount) Put(out, v);
    }
    Put(out, LastMenuIndex);
    const int depth = std::clamp(CallDepth, 0, kCallCapacity);
    Put(out, depth);
    for (const std::int32_t* column : {ReturnPositions, ReturnMenus, ReturnIfDepths, ReturnIfCounts})
        for (int k = 0; k < depth; ++k) Put(out, column[k]);
    out.insert(out.end(), CaseSkip, CaseSkip + kCaseCapacity);
    for (std::int32_t v : CaseOpen) Put(out, v);
    Put(out, CaseLevel);
    for (std::int32_t v : IfStack) Put(out, v);
    Put(out, IfDepth);
    Put(out, OpenIfCount);
    Put(out, VariableCount);
    for (int i = 0; i < VariableCount; ++i) {
        const std::uint8_t* name = reinterpret_cast<const std::uint8_t*>(Variables[i].Name);
        out.insert(out.end(), name, name + kNameCapacity);
        Put(out, Variables[i].Value);
    }
}

std::int32_t Scenario::ScriptSize() const {
    struct stat st {};
    if (!ScriptFile || ::fstat(fileno(ScriptFile), &st) != 0) return -1;
    return static_cast<std::int32_t>(std::min<off_t>(st.st_size, kScriptSizeLimit));
}

// Everything a load would use is checked here, before anything changes:
// counts within the tables, levels that index the tables within them, the
// resume point inside the script and every name terminated in its field.
bool Scenario::CheckState(const std::uint8_t* data, std::size_t size) const {
    Cursor c{data, size};
    const std::int32_t resume = c.Int();
    const std::int32_t menus = c.Int();
    if (!Within(resume, 0, ScriptSize()) || !Within(menus, 0, kMenuCapacity)) return false;
    c.Take(kMenuBytes * static_cast<std::size_t>(menus));
    c.Int();  // the last menu shown: only kept
    const std::int32_t depth = c.Int();
    if (!Within(depth, 0, kCallCapacity)) return false;
    const std::uint8_t* frames = c.Take(kFrameBytes * static_cast<std::size_t>(depth));
    if (!frames) return false;
    const std::size_t d = static_cast<std::size_t>(depth);
    for (std::size_t k = 0; k < d; ++k) {
        // A return restores the menu and the if depth the frame holds.
        if (!Within(GetLE32(frames + 4 * (d + k)), -1, kMenuCapacity - 1)) return false;
        if (!Within(GetLE32(frames + 4 * (2 * d + k)), 0, kIfCapacity - 1)) return false;
    }
    c.Take(kCaseCapacity + 4 * kCaseCapacity);
    const std::int32_t caseLevel = c.Int();
    c.Take(4 * kIfCapacity);
    const std::int32_t ifDepth = c.Int();
    c.Int();  // open if blocks: a count, never an index
    const std::int32_t variables = c.Int();
    if (c.Short || !Within(caseLevel, 0, kCaseCapacity - 1) || !Within(ifDepth, 0, kIfCapacity - 1) ||
        !Within(variables, 0, kVariableCapacity))
        return false;
    for (std::int32_t i = 0; i < variables; ++i) {
        const std::uint8_t* entry = c.Take(kVariableBytes);
        if (!entry || !std::memchr(entry, 0, kNameCapacity)) return false;
    }
    return true;
}

void Scenario::LoadState(const std::uint8_t* data, std::size_t size) {
    if (!CheckState(data, size)) return;
    Cursor c{data, size};
    PendingSeek = c.Int();
    MenuCount = c.Int();
    for (int i = 0; i < MenuCount; ++i) {
        for (std::int32_t& v : Menus[i].PickCount) v = c.Int();
        for (std::int32_t& v : Menus[i].SecondPickCount) v = c.Int();
    }
    // The menu whose branches hold the resume point (the last such wins).
    CurrentMenuIndex = -1;
    for (int i = 0; i < MenuCount; ++i)
        if (Menus[i].MenuPosition <= PendingSeek && Menus[i].EndMenuPosition >= PendingSeek) CurrentMenuIndex = i;
    LastMenuIndex = c.Int();
    CallDepth = c.Int();
    for (std::int32_t* column : {ReturnPositions, ReturnMenus, ReturnIfDepths, ReturnIfCounts})
        for (int k = 0; k < CallDepth; ++k) column[k] = c.Int();
    std::memcpy(CaseSkip, c.Take(kCaseCapacity), kCaseCapacity);
    for (std::int32_t& v : CaseOpen) v = c.Int();
    CaseLevel = c.Int();
    for (std::int32_t& v : IfStack) v = c.Int();
    IfDepth = c.Int();
    OpenIfCount = c.Int();

    // The system flags as the running game has them (-99999 when undeclared).
    std::int32_t earlier[kMergedFlagCount];
    for (int i = 0; i < kMergedFlagCount; ++i) earlier[i] = GetVariable(MergedFlagName(i));
    VariableCount = c.Int();
    for (int i = 0; i < VariableCount; ++i) {
        std::memcpy(Variables[i].Name, c.Take(kNameCapacity), kNameCapacity);
        Variables[i].Value = c.Int();
    }
    // Lookups search the table by halves: a table made elsewhere may come
    // in another order.
    std::stable_sort(Variables, Variables + VariableCount, [](const ScriptVariable& a, const ScriptVariable& b) {
        return strcasecmp(a.Name, b.Name) < 0;
    });
    for (int i = 0; i < kMergedFlagCount; ++i) {
        const char* name = MergedFlagName(i);
        SetVariable(name, GetVariable(name) != 0 || earlier[i] != 0 ? 1 : 0);
    }
}
