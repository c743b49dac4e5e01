// SPDX-License-Identifier: GPL-3.0-or-later
#include "interp/ScriptLines.h"

#include "interp/Reader.h"
#include "interp/ScriptForms.h"
#include "platform/Files.h"

// Turns a file position into a line number by counting forward from where the last count stopped.
// Open just notes path and form and resets the count; the first LineAt that needs the file opens
// it, and it stays open until the next Open or the destructor.
ScriptLines::~ScriptLines() {
    if (File) std::fclose(File);
}

void ScriptLines::Open(const std::string& path, int form) {
    if (File) std::fclose(File);
    File = nullptr;
    Path = path;
    Form = form;
    Position = form == ScriptForms::kRecords ? 2 : 0;  // after "PE"
    Line = 1;
}

std::int32_t ScriptLines::LineAt(std::int32_t position) {
    if (Form < 0 || position < 0) return 0;
    if (!File && !(File = OpenFile(Path.c_str(), "rb"))) return 0;
    // Backwards (a jump, a loaded slot): counted again from the start.
    if (position < Position) {
        Position = Form == ScriptForms::kRecords ? 2 : 0;
        Line = 1;
    }
    if (std::fseek(File, Position, SEEK_SET) != 0) return 0;
    if (Form != ScriptForms::kRecords) {
        while (Position < position) {
            const int c = std::fgetc(File);
            if (c == EOF) break;
            ++Position;
            if (c == '\n') ++Line;
        }
        return Line;
    }
    // Records: each one read past is a line.
    char record[kStatementCapacity];
    while (Position < position) {
        if (::ReadStatement(record, sizeof record, Form, File) != ReadResult::Statement) break;
        Position = static_cast<std::int32_t>(std::ftell(File));
        if (Position <= position) ++Line;
    }
    return Line;
}
