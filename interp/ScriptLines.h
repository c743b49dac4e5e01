// SPDX-License-Identifier: GPL-3.0-or-later
// The line of a script position, as an author counts it: the text forms'
// lines (from 1, counting line feeds), the record form's records (from 1).
// It reads the script through a stream of its own, from the last position
// asked for onwards, so asking in the order the story runs costs one pass.
// One object serves one thread.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

class ScriptLines {
public:
    ScriptLines() = default;
    ~ScriptLines();
    ScriptLines(const ScriptLines&) = delete;
    ScriptLines& operator=(const ScriptLines&) = delete;

    // path: the script; form: its storage form (ScriptForms).
    void Open(const std::string& path, int form);
    // The line holding position; 0 when it cannot be told.
    std::int32_t LineAt(std::int32_t position);

private:
    std::FILE* File = nullptr;
    std::string Path;
    int Form = -1;
    std::int32_t Position = 0;  // where the last count stopped
    std::int32_t Line = 1;      // the line at Position
};
