// SPDX-License-Identifier: GPL-3.0-or-later
// The program's preferences file: named values in groups, kept in the
// toolkit's INI format. Values that are missing or not numbers read as the
// default given.
#pragma once
#include <memory>
#include <string>

class TIniFile {
public:
    explicit TIniFile(const std::string& path);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    int ReadInteger(const std::string& key, int fallback) const;
    bool ReadBool(const std::string& key, bool fallback) const;
    void WriteInteger(const std::string& key, int value);
    void WriteBool(const std::string& key, bool value);
    // Writes what was changed to the file; false when it could not be written.
    bool UpdateFile();

private:
    struct Impl;
    std::unique_ptr<Impl> P;
};
