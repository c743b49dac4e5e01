// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery's seen list, kept in the text file "prof.dat" beside the game:
//
//   count                 "%d"
//   name mark             "%s %u", once per entry (at most 200)
//
// A name is a picture's base name (at most 11 characters, any case, no
// extension); its mark is SeenKey(name) once the story has shown the picture
// and anything else (a fresh list holds 0) until then.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/BGraphic.h"
#include "platform/Files.h"

BGraphic::SeenEntry BGraphic::SeenTable[BGraphic::SeenTableSize];
int BGraphic::SeenCount = 0;

namespace {

constexpr int kLineSize = 256;
constexpr std::size_t kNameChars = sizeof(BGraphic::SeenEntry::Name) - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Upper(*a) != Upper(*b)) return false;
    return *a == *b;
}

// One line into a 256-byte buffer; the rest of a longer line is dropped.
bool ReadLine(std::FILE* f, char (&line)[kLineSize]) {
    if (!std::fgets(line, sizeof line, f)) return false;
    if (!std::strchr(line, '\n')) {
        int c;
        while ((c = std::fgetc(f)) != EOF && c != '\n') {
        }
    }
    return true;
}

// "name mark": true only when both parts are there.
bool ParseEntry(const char* line, char (&name)[kLineSize], std::uint32_t& mark) {
    int used = 0;
    if (std::sscanf(line, "%255s%n", name, &used) != 1) return false;
    const char* rest = line + used;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(rest, &end, 10);
    if (end == rest || errno == ERANGE) return false;
    mark = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

std::uint32_t BGraphic::SeenKey(char* name) {
    if (!name) return 0;
    // The extension goes first, so a dot in a folder part cuts the name there.
    if (char* dot = std::strchr(name, '.')) *dot = 0;
    // Only the part after the last folder separator.
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (IsSeparator(*p)) base = p + 1;
    std::memmove(name, base, std::strlen(base) + 1);
    // FNV-1a over the upper-case name.
    std::uint32_t hash = 2166136261u;
    for (char* p = name; *p; ++p) {
        *p = Upper(*p);
        hash = (hash ^ static_cast<std::uint8_t>(*p)) * 16777619u;
    }
    return hash;
}

int BGraphic::FindSeen(std::uint32_t mark) {
    const int count = std::clamp(SeenCount, 0, SeenTableSize);
    for (int i = 0; i < count; ++i)
        if (SeenTable[i].Mark == mark) return i;
    return -1;
}

bool BGraphic::IsSeen(const char* name) {
    char copy[kLineSize];
    std::snprintf(copy, sizeof copy, "%s", name ? name : "");
    return FindSeen(SeenKey(copy)) != -1;
}

bool BGraphic::MarkSeen(const char* name) {
    char copy[kLineSize];
    std::snprintf(copy, sizeof copy, "%s", name ? name : "");
    const std::uint32_t key = SeenKey(copy);
    if (FindSeen(key) != -1) return true;
    const int count = std::clamp(SeenCount, 0, SeenTableSize);
    for (int i = 0; i < count; ++i)
        if (SameNameIgnoringCase(SeenTable[i].Name, copy)) {
            SeenTable[i].Mark = key;
            break;
        }
    return false;
}

void BGraphic::LoadSeenList(const char* gameFolder) {
    std::memset(SeenTable, 0, sizeof SeenTable);
    SeenCount = 0;
    std::string path = DataPath("prof.dat");
    if (gameFolder && gameFolder[0] && !FileExists(path.c_str())) {
        path = gameFolder;
        if (path.back() != '/' && path.back() != '\\') path += '/';
        path += "prof.dat";
    }
    std::FILE* f = OpenFile(path.c_str(), "r");
    if (!f) return;
    char line[kLineSize];
    if (ReadLine(f, line)) {
        char* end = nullptr;
        const long count = std::strtol(line, &end, 10);
        SeenCount = end == line ? 0 : static_cast<int>(std::clamp<long>(count, 0, SeenTableSize));
        for (int i = 0; i < SeenCount && ReadLine(f, line); ++i) {
            char name[kLineSize];
            std::uint32_t mark;
            if (!ParseEntry(line, name, mark)) continue;  // the entry stays as it was
            std::snprintf(SeenTable[i].Name, sizeof SeenTable[i].Name, "%.*s", static_cast<int>(kNameChars), name);
            SeenTable[i].Mark = mark;
        }
    }
    std::fclose(f);
}

bool BGraphic::SaveSeenList() {
    const int count = std::clamp(SeenCount, 0, SeenTableSize);
    // 200 lines of at most 11 + 1 + 10 + 1 bytes and the count line.
    char text[SeenTableSize * 24 + 16];
    int n = std::snprintf(text, sizeof text, "%d\n", count);
    for (int i = 0; i < count; ++i)
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%.*s %u\n",
                           static_cast<int>(kNameChars), SeenTable[i].Name, SeenTable[i].Mark);
    return WriteFileAtomic(DataPath("prof.dat").c_str(), text, static_cast<std::size_t>(n));
}
