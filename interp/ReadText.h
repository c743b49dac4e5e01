// SPDX-License-Identifier: GPL-3.0-or-later
// The record of the story lines the reader has read, kept per game in the
// save folder ("read.dat") and keyed to the script's contents: a script that
// has changed starts with nothing read. A line is named by the position of
// its statement in the script.
//
//   offset  size  content (numbers little-endian)
//        0     8  "KDREAD01"
//        8     8  the key: FNV-1a (64 bits) of the script's bytes
//       16     4  n, the count of positions
//       20  4 x n  the positions, ascending, each below the script's size
//
// Threads: the interpreter marks and asks while it runs; the window loads
// the record before it starts and saves it while it is blocked in a
// hand-over or after it has ended.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ReadText {
public:
    // The key of a script of these bytes.
    static std::uint64_t KeyOf(const std::uint8_t* data, std::size_t size);
    // Starts the record of a script of scriptSize bytes and this key, with
    // the lines path records for it. Nothing read when the file is missing,
    // is of another script, or is not a whole record (then problem says why).
    void Load(const std::string& path, std::uint64_t key, std::size_t scriptSize, std::string& problem);
    // Writes the record whole (or leaves the old file); true when nothing
    // was to be written or it was.
    bool Save(const std::string& path);

    bool Contains(std::int32_t position) const;
    void Mark(std::int32_t position);
    std::size_t Count() const { return Positions.size(); }
    std::uint64_t Key() const { return ScriptKey; }

    // Far more lines than a script of 64 MB can hold.
    static constexpr std::size_t kMostPositions = 1u << 24;

private:
    std::uint64_t ScriptKey = 0;
    std::size_t ScriptSize = 0;
    std::vector<std::uint32_t> Positions;  // ascending
    bool Changed = false;
};
