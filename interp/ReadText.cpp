// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/ReadText.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"

namespace {

// Keeps a strictly ascending list of script positions and carries it to and from a small binary
// file. Load must come first: it sets the size Mark tests against, and until then that size is 0
// and Mark ignores every position. Contains and Mark both search by halves, so they rely on the
// order that Load checks and Mark preserves.
constexpr char kMagic[8] = {'K', 'D', 'R', 'E', 'A', 'D', '0', '1'};
constexpr std::size_t kHeaderSize = 20;

std::uint64_t Get(const std::uint8_t* p, int bytes) {
    std::uint64_t v = 0;
    // Goes from the last byte down, as the lowest comes first: bytes 34 12 (hex) give 0x1234.
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::uint64_t ReadText::KeyOf(const std::uint8_t* data, std::size_t size) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

void ReadText::Load(const std::string& path, std::uint64_t key, std::size_t scriptSize, std::string& problem) {
    ScriptKey = key;
    ScriptSize = scriptSize;
    Positions.clear();
    Changed = false;
    problem.clear();
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path.c_str(), bytes, kHeaderSize + 4 * kMostPositions)) return;  // none yet
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        problem = "not a record of read text";
        return;
    }
    if (Get(bytes.data() + 8, 8) != key) return;  // another script: a fresh start
    const std::uint64_t n = Get(bytes.data() + 16, 4);
    // The length must match exactly: n = 3 needs 20 + 12 = 32 bytes.
    if (n > kMostPositions || bytes.size() != kHeaderSize + 4 * n) {
        problem = "cut short or running on";
        return;
    }
    std::vector<std::uint32_t> positions;
    positions.reserve(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const auto p = static_cast<std::uint32_t>(Get(bytes.data() + kHeaderSize + 4 * i, 4));
        // The test against the last position also rejects duplicates.
        if (p >= scriptSize || (!positions.empty() && p <= positions.back())) {
            problem = "a position out of order or beyond the script";
            return;
        }
        positions.push_back(p);
    }
    // Reached only once every position has passed, so a bad record leaves the list empty, not half
    // filled.
    Positions = std::move(positions);
}

bool ReadText::Save(const std::string& path) {
    if (!Changed) return true;
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    out.reserve(kHeaderSize + 4 * Positions.size());
    Put(out, ScriptKey, 8);
    Put(out, Positions.size(), 4);
    for (std::uint32_t p : Positions) Put(out, p, 4);
    // On failure Changed stays set, so a later Save tries again.
    if (!WriteFileAtomic(path.c_str(), out.data(), out.size())) return false;
    Changed = false;
    return true;
}

bool ReadText::Contains(std::int32_t position) const {
    // The sign is tested first, since the cast would turn -1 into 4294967295.
    return position >= 0 &&
           std::binary_search(Positions.begin(), Positions.end(), static_cast<std::uint32_t>(position));
}

void ReadText::Mark(std::int32_t position) {
    if (position < 0 || static_cast<std::size_t>(position) >= ScriptSize || Positions.size() >= kMostPositions) return;
    const auto p = static_cast<std::uint32_t>(position);
    const auto at = std::lower_bound(Positions.begin(), Positions.end(), p);
    if (at != Positions.end() && *at == p) return;
    // Inserting at the lower bound keeps the order: 20 goes between 10 and 30.
    Positions.insert(at, p);
    Changed = true;
}
