// SPDX-License-Identifier: GPL-3.0-or-later
// MusicTable: the game's music titles by row, each with the CD track that
// carries it (row i: track i + 2, so tracks 2 to 20). The names are game
// content: the program's own are the demo's; a game folder gives its own in
// "musicnames.txt", 19 names one a line in row order.
#pragma once
#include <cstdint>

struct MusicTableRow {
    char Name[14];        // NUL-padded MIDI file name
    std::uint16_t Track;  // CD track
};

constexpr int kMusicTableRows = 19;
constexpr const char* kMusicNamesFile = "musicnames.txt";

class MusicTable {
public:
    MusicTable();
    // Takes the names of gameFolder's "musicnames.txt" when it has one; a
    // malformed file is said on standard error and the built-in names stay.
    void Load(const char* gameFolder);
    const MusicTableRow& operator[](int row) const { return Rows[row]; }
    // The track of the first row whose name equals name in any letter case, or -1.
    std::int32_t FindTrack(const char* name) const;

private:
    MusicTableRow Rows[kMusicTableRows];
};
