// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the game uses them: "\" separates folders and letter case
// does not matter (games made on Windows mix "Music1.sga" and "music2.sga").
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Capacity of a game or save folder held as text (with its trailing "/").
// Longer folders are refused at start.
constexpr int kFolderCapacity = 1024;

// Maps "\" to "/" and replaces every component that does not exist as
// written by an existing entry of its folder that differs only in letter
// case (ASCII). Components with no match are kept as written, so the result
// names a new file where none exists.
std::string ResolvePath(const char* path);

// fopen of the resolved path: reading finds the file in any letter case;
// writing an existing file reuses its on-disk name. Reading opens regular
// files only: anything else (a FIFO, a device, a folder) is missing.
std::FILE* OpenFile(const char* path, const char* mode);

bool FileExists(const char* path);

// A name from a script or a game table that stays inside the folder it is
// looked up in: relative, with no ".." component ("\" or "/" separating
// them). Any other name is a missing file.
bool StaysInFolder(const char* name);
bool IsDirectory(const char* path);

// Reads a whole file into data; false when it cannot be opened or read, or
// is larger than maxBytes.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& data,
                   std::size_t maxBytes = 256u << 20);

// Writes data to path through a temporary file in the same folder that is
// renamed into place, so a failed write never destroys the earlier file.
// The temporary file is created exclusively under a fresh name, and a target
// that is a symbolic link is replaced, never written through. A regular
// target that may not be written (read-only to this user) is refused.
bool WriteFileAtomic(const char* path, const void* data, std::size_t size);

// Folder of the running executable, with a trailing "/".
std::string ExecutableFolder();
