// Where the program writes: the save slots, "usr0.dat" and "prof.dat".
//
// They live in the game folder. A game folder the program cannot write (a
// read-only, installed copy of the game) has them in
// $XDG_DATA_HOME/kador/<game>/ instead (~/.local/share when unset), where
// <game> is the folder's name and a digest of its full path; the first time,
// the game folder's own slots and flag files are copied there. --save-dir
// names the folder outright.
#pragma once
#include <string>

struct SaveFolderChoice {
    std::string Folder;  // absolute, with a trailing "/"
    bool Fallback = false;  // the game folder is not writable
};

// gameFolder: absolute, with a trailing "/". requested: --save-dir, or empty.
// False with a message in error when no folder can be used.
bool ChooseSaveFolder(const std::string& gameFolder, const std::string& requested, SaveFolderChoice& choice,
                      std::string& error);

// The folder under the data home for a game folder: "<name>-<8 hex digits>".
std::string FallbackFolderName(const std::string& gameFolder);

// True for the names of the files the program writes (any letter case):
// "KADOR1.usr" .. "KADOR20.usr", "usr0.dat", "prof.dat".
bool IsSaveFileName(const char* name);

// Removes from folder the temporary files a write of one of those files left
// when the program was killed in it ("KADOR1.usr.Ab3xYz": the file's name, a
// dot and six letters or digits); only this user's regular files, never a
// link. Run once at start, while this program holds its single-instance lock.
// Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);
