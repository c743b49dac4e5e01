// SPDX-License-Identifier: GPL-3.0-or-later
// The interpreter's block of a save slot: where the page began, the menus'
// pick counters, the call stack, the case and if levels and the variables,
// every number a little-endian int32 (the case-skip flags are bytes).
//
//   resume point | m | m x (11 + 11 counters) | last menu | d | d return
//   positions, d return menus, d if-depths, d if-counts | 10 case-skip bytes |
//   10 case-open | case level | 20 if-stack | if depth | open ifs | v |
//   v x (40-byte name, value)
//
// One walk names each field once; it runs with one of three archives: the
// writer appends the state's fields, the checker reads a block and only
// judges it, the reader reads a block the checker accepted into the state.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "interp/Scenario.h"
#include "interp/SystemFlags.h"
#include "platform/Bytes.h"

namespace {

// The 22 flags a load keeps set when either game had them set.
constexpr int kMergedFlagCount = kFlagCacheSize + 1;
const char* MergedFlagName(int i) { return i == 0 ? "systemmode" : SystemFlagNames[i - 1]; }

// Appends the fields. Ranges are what a load needs; the state is written as
// it is, except that a count never exceeds its table.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : Out(out) {}

    std::int32_t Int(const std::int32_t& value, std::int32_t = INT32_MIN, std::int32_t = INT32_MAX) {
        std::uint8_t b[4];
        PutLE32(b, value);
        Out.insert(Out.end(), b, b + 4);
        return value;
    }
    // A field saved from one member and loaded into another.
    std::int32_t Int(const std::int32_t& from, const std::int32_t&, std::int32_t lo, std::int32_t hi) {
        return Int(from, lo, hi);
    }
    std::int32_t Count(const std::int32_t& count, std::int32_t capacity) {
        return Int(std::clamp(count, 0, capacity));
    }
    void Bytes(const char* field, std::size_t n) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(field);
        Out.insert(Out.end(), p, p + n);
    }
    void Name(const char* field, std::size_t n) { Bytes(field, n); }

private:
    std::vector<std::uint8_t>& Out;
};

// Reads fields front to back. Once a field is missing or out of its range
// the block is bad: every later field reads as 0 (so every count as none).
class Cursor {
public:
    Cursor(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}

    bool Good() const { return Ok; }
    // Good, and every byte used: a block is exactly as long as its counts say.
    bool Whole() const { return Ok && At == Size; }

protected:
    void Fail() { Ok = false; }
    const std::uint8_t* Take(std::size_t n) {
        if (!Ok || n > Size - At) {
            Fail();
            return nullptr;
        }
        const std::uint8_t* p = Data + At;
        At += n;
        return p;
    }
    std::int32_t Read(std::int32_t lo, std::int32_t hi) {
        const std::uint8_t* p = Take(4);
        if (!p) return 0;
        const std::int32_t v = GetLE32(p);
        if (v < lo || v > hi) {
            Fail();
            return 0;
        }
        return v;
    }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    bool Ok = true;
};

// Judges a block and changes nothing: the fields pass through it untouched.
class Checker : public Cursor {
public:
    using Cursor::Cursor;

    std::int32_t Int(const std::int32_t&, std::int32_t lo = INT32_MIN, std::int32_t hi = INT32_MAX) {
        return Read(lo, hi);
    }
    std::int32_t Int(const std::int32_t&, const std::int32_t&, std::int32_t lo, std::int32_t hi) {
        return Read(lo, hi);
    }
    std::int32_t Count(const std::int32_t&, std::int32_t capacity) { return Read(0, capacity); }
    void Bytes(const char*, std::size_t n) { Take(n); }
    // A name must end within its field; what follows its NUL is kept as is.
    void Name(const char*, std::size_t n) {
        const std::uint8_t* p = Take(n);
        if (p && !std::memchr(p, 0, n)) Fail();
    }
};

// Loads a block the checker accepted into the fields.
class BlockReader : public Cursor {
public:
    using Cursor::Cursor;

    std::int32_t Int(std::int32_t& field, std::int32_t lo = INT32_MIN, std::int32_t hi = INT32_MAX) {
        return field = Read(lo, hi);
    }
    std::int32_t Int(const std::int32_t&, std::int32_t& to, std::int32_t lo, std::int32_t hi) {
        return to = Read(lo, hi);
    }
    std::int32_t Count(std::int32_t& count, std::int32_t capacity) { return count = Read(0, capacity); }
    void Bytes(char* field, std::size_t n) {
        if (const std::uint8_t* p = Take(n)) std::memcpy(field, p, n);
    }
    void Name(char* field, std::size_t n) { Bytes(field, n); }
};

// The block, field by field. State is Scenario for the reader and const
// Scenario for the other two; every loop runs over the count the archive
// returns, which is the one a load will hold.
template <class State, class Archive>
void WalkBlock(State& s, Archive& a) {
    // The resume point: the page start when saving, PendingSeek when loading.
    a.Int(s.PageStartPos, s.PendingSeek, 0, s.ScriptSize());
    const std::int32_t menus = a.Count(s.MenuCount, Scenario::kMenuCapacity);
    for (std::int32_t i = 0; i < menus; ++i) {
        for (auto& v : s.Menus[i].PickCount) a.Int(v);
        for (auto& v : s.Menus[i].SecondPickCount) a.Int(v);
    }
    a.Int(s.LastMenuIndex);  // only kept
    const std::int32_t depth = a.Count(s.CallDepth, Scenario::kCallCapacity);
    for (std::int32_t k = 0; k < depth; ++k) a.Int(s.ReturnPositions[k]);
    // A return restores the menu and the if depth its frame holds.
    for (std::int32_t k = 0; k < depth; ++k) a.Int(s.ReturnMenus[k], -1, Scenario::kMenuCapacity - 1);
    for (std::int32_t k = 0; k < depth; ++k) a.Int(s.ReturnIfDepths[k], 0, Scenario::kIfCapacity - 1);
    for (std::int32_t k = 0; k < depth; ++k) a.Int(s.ReturnIfCounts[k]);  // a count, never an index
    a.Bytes(s.CaseSkip, Scenario::kCaseCapacity);
    for (auto& v : s.CaseOpen) a.Int(v);
    a.Int(s.CaseLevel, 0, Scenario::kCaseCapacity - 1);
    for (auto& v : s.IfStack) a.Int(v);
    a.Int(s.IfDepth, 0, Scenario::kIfCapacity - 1);
    a.Int(s.OpenIfCount);  // a count, never an index
    const std::int32_t variables = a.Count(s.VariableCount, Scenario::kVariableCapacity);
    for (std::int32_t i = 0; i < variables; ++i) {
        a.Name(s.Variables[i].Name, kNameCapacity);
        a.Int(s.Variables[i].Value);
    }
}

}  // namespace

void Scenario::SaveState(std::vector<std::uint8_t>& out) const {
    Writer w(out);
    WalkBlock(*this, w);
}

std::int32_t Scenario::ScriptSize() const {
    struct stat st {};
    if (!ScriptFile || ::fstat(fileno(ScriptFile), &st) != 0) return -1;
    return static_cast<std::int32_t>(std::min<off_t>(st.st_size, kScriptSizeLimit));
}

bool Scenario::CheckState(const std::uint8_t* data, std::size_t size) const {
    Checker c(data, size);
    WalkBlock(*this, c);
    return c.Whole();
}

void Scenario::LoadState(const std::uint8_t* data, std::size_t size) {
    if (!CheckState(data, size)) return;
    // The system flags as the running game has them (-99999 when undeclared).
    std::int32_t earlier[kMergedFlagCount];
    for (int i = 0; i < kMergedFlagCount; ++i) earlier[i] = GetVariable(MergedFlagName(i));
    BlockReader r(data, size);
    WalkBlock(*this, r);

    // The menu whose branches hold the resume point (the last such wins).
    CurrentMenuIndex = -1;
    for (int i = 0; i < MenuCount; ++i)
        if (Menus[i].MenuPosition <= PendingSeek && Menus[i].EndMenuPosition >= PendingSeek) CurrentMenuIndex = i;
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
