// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the lines read ("read.dat"): read as the window reads it at
// start, asked about and marked as the interpreter does, written and read
// back, which must give the same lines. The key the record is read for is
// its own (bytes 8 to 15), so the positions are reached. The seeds: a record
// as the program writes it, one cut short and one out of order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/Harness.h"
#include "fuzz/Targets.h"
#include "interp/ReadText.h"

namespace {

constexpr std::size_t kScriptSize = 4096;

std::uint64_t KeyIn(const std::uint8_t* data, std::size_t size) {
    std::uint64_t key = 0;
    for (int i = 15; i >= 8; --i) key = key << 8 | (static_cast<std::size_t>(i) < size ? data[i] : 0);
    return key;
}

void Put(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> Record(std::uint32_t count, const std::vector<std::uint32_t>& positions) {
    std::vector<std::uint8_t> out = {'K', 'D', 'R', 'E', 'A', 'D', '0', '1'};
    Put(out, 0x0123456789abcdefull, 8);
    Put(out, count, 4);
    for (std::uint32_t p : positions) Put(out, p, 4);
    return out;
}

}  // namespace

int FuzzReadText(const std::uint8_t* data, std::size_t size) {
    static const std::string folder = fuzzing::MakeFolder("readtext");
    const std::string path = folder + "read.dat";
    if (!fuzzing::WriteBytes(path, data, size)) return 0;
    const std::uint64_t key = KeyIn(data, size);
    ReadText record;
    std::string problem;
    record.Load(path, key, kScriptSize, problem);
    const std::int32_t asked[] = {-1, 0, 1, 100, 4095, 4096, 0x7fffffff};
    for (std::int32_t p : asked) {
        const bool had = record.Contains(p);
        record.Mark(p);
        if (had && !record.Contains(p)) std::abort();
    }
    const std::size_t count = record.Count();
    if (!record.Save(path)) return 0;
    ReadText again;
    again.Load(path, key, kScriptSize, problem);
    if (!problem.empty() || again.Count() != count) std::abort();
    return 0;
}

FuzzSeeds ReadTextSeeds() {
    return {{"read.dat", Record(3, {2, 40, 4000})},
            {"short.dat", Record(5, {2, 40})},
            {"order.dat", Record(2, {40, 2})}};
}
