// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/NameTable.h"

#include <cstdint>

#include "platform/Files.h"

// Reads a text file of at most 64 KB, cuts it into lines and accepts it only when every line is a
// usable name and there are exactly count of them. names is empty on each false return, so a
// caller never gets part of a table. A missing file also leaves error empty, which tells it from a
// bad one.
bool ReadNameTable(const char* path, int count, int maxBytes, std::vector<std::string>& names, std::string& error) {
    error.clear();
    names.clear();
    std::vector<std::uint8_t> bytes;
    if (!FileExists(path)) return false;
    if (!ReadWholeFile(path, bytes, 64u << 10)) {
        error = "cannot be read, or is larger than 64 KB";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    std::size_t at = 0;
    int line = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(at, end - at);
        if (!name.empty() && name.back() == '\r') name.pop_back();
        at = end + 1;
        ++line;
        if (name.empty() && at >= text.size()) break;  // the last line's end
        if (name.empty() || static_cast<int>(name.size()) > maxBytes) {
            error = "line " + std::to_string(line) + ": a name of 1 to " + std::to_string(maxBytes) + " bytes is needed";
            names.clear();
            return false;
        }
        // A NUL would cut the name where the game copies it; other control
        // bytes are no text to show.
        for (const char c : name) {
            // Where char is signed, Shift_JIS bytes from 0x80 up are negative and would count as
            // below 0x20.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) {
                error = "line " + std::to_string(line) + ": a control byte (" + std::to_string(b) + ") in a name";
                names.clear();
                return false;
            }
        }
        names.push_back(name);
    }
    if (static_cast<int>(names.size()) != count) {
        error = std::to_string(names.size()) + " names where " + std::to_string(count) + " are needed";
        names.clear();
        return false;
    }
    return true;
}
