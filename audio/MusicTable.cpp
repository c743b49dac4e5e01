// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/MusicTable.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/NameTable.h"

namespace {

// Rows 0, 2 and 18 are the game's own titles; the others are the demo's.
const char* const kBuiltInNames[kMusicTableRows] = {
    "search.mid", "morning.mid", "ref.mid",     "hill.mid",    "town.mid",    "night.mid",  "sea.mid",
    "tower.mid",  "wind.mid",    "rain.mid",    "memory.mid",  "smile.mid",   "tears.mid",  "evening.mid",
    "star.mid",   "ending.mid",  "eventx1.mid", "eventx2.mid", "eventx3.mid"};

// The row is zeroed first and at most 13 characters are copied, so Name ends in NUL whatever the
// length of name; a longer one is cut.
void SetRow(MusicTableRow& row, const char* name, int index) {
    std::memset(row.Name, 0, sizeof row.Name);
    std::strncpy(row.Name, name, sizeof row.Name - 1);
    row.Track = static_cast<std::uint16_t>(index + 2);
}

// Folds only ASCII A to Z, whatever the locale; other bytes must match exactly. A shorter string's
// NUL differs from the other's character there, so the loop ends before it reads past either end.
bool SameName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

}  // namespace

MusicTable::MusicTable() {
    for (int i = 0; i < kMusicTableRows; ++i) SetRow(Rows[i], kBuiltInNames[i], i);
}

void MusicTable::Load(const char* gameFolder) {
    const std::string path = std::string(gameFolder) + kMusicNamesFile;
    std::vector<std::string> names;
    std::string error;
    // A false return with an empty error ends the load without a message.
    if (!ReadNameTable(path.c_str(), kMusicTableRows, static_cast<int>(sizeof Rows[0].Name) - 1, names, error)) {
        if (!error.empty())
            std::fprintf(stderr, "kador: %s: %s; the built-in music names are used\n", path.c_str(), error.c_str());
        return;
    }
    // Rows are written only once the whole list has been read, so a failed read never leaves a mix
    // of old and new names.
    for (int i = 0; i < kMusicTableRows; ++i) SetRow(Rows[i], names[static_cast<std::size_t>(i)].c_str(), i);
}

std::int32_t MusicTable::FindTrack(const char* name) const {
    for (const MusicTableRow& row : Rows)
        if (SameName(row.Name, name)) return row.Track;
    return -1;
}
