// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program writes: the save slots, "usr0.dat" and "prof.dat".
//
// They live in the game folder. A game folder that is not the player's own
// has them in $XDG_DATA_HOME/kador/<game>/ instead (~/.local/share when
// unset or relative), where <game> is the folder's name and a digest of its
// full path; the first time, the game folder's own slots, flag files and
// record of the lines read are copied there. Not the player's own are a folder the program cannot write
// (a read-only copy of the game), one that belongs to another user, and one
// inside the program's installation (the installed demo), which stays as
// installed even when root plays it. --save-dir names the folder outright.
#pragma once
#include <string>
#include <vector>

struct SaveFolderChoice {
    std::string Folder;  // absolute, with a trailing "/"
    bool Fallback = false;  // the game folder is not the player's own
    std::string Reason;     // why not, for a message: "cannot be written" ...
};

// gameFolder: absolute, with a trailing "/". requested: --save-dir, or empty.
// programFolder: the executable's folder (with a trailing "/"), or empty;
// see InstallPrefixes. False with a message in error when no folder can be
// used.
bool ChooseSaveFolder(const std::string& gameFolder, const std::string& requested, SaveFolderChoice& choice,
                      std::string& error, const std::string& programFolder = std::string());

// The installation the program runs from, each with a trailing "/": the
// folder above programFolder when that is a "bin" or "games" folder (an
// installed program, wherever its package was unpacked), and the prefix the
// build was configured to install into; never one that holds the home
// folder (~/bin/kador makes no game in the home folder an installed one).
std::vector<std::string> InstallPrefixes(const std::string& programFolder);

// The folder under the data home for a game folder: "<name>-<8 hex digits>".
std::string FallbackFolderName(const std::string& gameFolder);

// True for the names of the files the program writes (any letter case):
// "KADOR1.usr" .. "KADOR20.usr", the quick slot "KADORQ.usr", "usr0.dat",
// "prof.dat" and the lines read, "read.dat".
bool IsSaveFileName(const char* name);

// Removes from folder the temporary files a write of one of those files left
// when the program was killed in it ("KADOR1.usr.Ab3xYz": the file's name, a
// dot and six letters or digits); only this user's regular files, never a
// link. Run once at start, while this program holds its single-instance lock.
// Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);
