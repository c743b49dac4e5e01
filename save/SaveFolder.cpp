// SPDX-License-Identifier: GPL-3.0-or-later
#include "save/SaveFolder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "save/SlotFile.h"

namespace {

// Makes every missing folder of path (absolute) with mode 0700.
bool MakeFolders(const std::string& path) {
    // Creates the path from the top down: "/a/b/" tries "/a", then "/a/b", then the whole string.
    // Starting at 1 skips the root.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        // EEXIST is also the answer for a plain file of that name, so the directory test at the
        // end decides.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return IsDirectory(path.c_str());
}

// Creating a file in a folder takes search permission as well as write permission.
bool Writable(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return WithSlash(cwd) + path;
}

// Copies the game folder's own save files into a fresh save folder.
void CopySaveFiles(const std::string& from, const std::string& to) {
    DIR* d = ::opendir(from.c_str());
    if (!d) return;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
        if (IsSaveFileName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : names) {
        std::vector<std::uint8_t> bytes;
        // The record of the lines read holds up to 2^24 positions.
        const std::size_t limit = strcasecmp(name.c_str(), "read.dat") == 0 ? (64u << 20) + 64 : kSlotFileLimit;
        // A file that cannot be read within its limit is passed over and the others are still
        // copied.
        if (ReadWholeFile((from + name).c_str(), bytes, limit))
            WriteFileAtomic((to + name).c_str(), bytes.data(), bytes.size());
    }
}

// True when path (absolute, with a trailing "/") is folder or lies inside it.
bool Inside(const std::string& path, const std::string& folder) {
    // Plain prefix comparison; the trailing "/" of folder keeps "/opt2/" from counting as inside
    // "/opt/".
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0;
}

// Why a writable game folder is still not the player's own, or empty.
std::string NotOwnReason(const std::string& gameFolder, const std::string& programFolder) {
    for (const std::string& prefix : InstallPrefixes(programFolder))
        if (Inside(gameFolder, prefix)) return "is part of the installation in " + prefix;
    // Group or mode bits can make another user's folder writable, so ownership is tested
    // separately.
    struct stat st {};
    if (::stat(gameFolder.c_str(), &st) == 0 && st.st_uid != ::geteuid()) return "belongs to another user";
    return std::string();
}

}  // namespace

// Finds the installation roots from the program's own folder and from the prefix set at build
// time, if there is one. The list may be empty or hold the same root twice.
std::vector<std::string> InstallPrefixes(const std::string& programFolder) {
    std::vector<std::string> prefixes;
    const auto add = [&](const std::string& path) {
        char resolved[PATH_MAX];
        // realpath resolves symbolic links and fails for a path that does not exist, which then
        // adds no prefix.
        if (path.empty() || !::realpath(path.c_str(), resolved)) return;
        const std::string folder = WithSlash(resolved);
        // A folder that holds the home folder is no installation: ~/bin is a
        // player's own, and so is every game under the home folder.
        char home[PATH_MAX];
        const char* h = std::getenv("HOME");
        // With HOME at /home/u, both "/home/" and "/home/u/" are refused, while "/usr/" is kept.
        if (folder == "/" || (h && h[0] == '/' && ::realpath(h, home) && Inside(WithSlash(home), folder))) return;
        prefixes.push_back(folder);
    };
    std::string bin = programFolder;
    while (bin.size() > 1 && bin.back() == '/') bin.pop_back();
    const std::size_t slash = bin.rfind('/');
    if (slash != std::string::npos) {
        // "/usr/local/bin" gives "/usr/local/" and "/usr/games" gives "/usr/"; a program folder
        // with another name gives nothing.
        const std::string name = bin.substr(slash + 1);
        if (name == "bin" || name == "games") add(bin.substr(0, slash + 1));
    }
#ifdef KADOR_INSTALL_PREFIX
    add(KADOR_INSTALL_PREFIX);
#endif
    return prefixes;
}

bool IsSaveFileName(const char* name) {
    for (const char* fixed : {"usr0.dat", "prof.dat", "read.dat", "KADORQ.usr"})
        if (strcasecmp(name, fixed) == 0) return true;
    if (strncasecmp(name, "kador", 5) != 0) return false;
    const char* p = name + 5;
    // Refuses a leading zero, so "kador01.usr" is not a second name for slot 1. The digit loop
    // below stops once n passes kSlotCount, so a long number cannot overflow.
    if (*p < '1' || *p > '9') return false;
    int n = 0;
    while (*p >= '0' && *p <= '9' && n <= kSlotCount) n = n * 10 + (*p++ - '0');
    return n >= 1 && n <= kSlotCount && strcasecmp(p, ".usr") == 0;
}

// Looks for a save file's name followed by a dot and six letters or digits, and returns how many
// such files were deleted.
int RemoveStaleTemporaryFiles(const std::string& folder) {
    const std::string base = WithSlash(folder);
    DIR* d = ::opendir(base.c_str());
    if (!d) return 0;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // "usr0.dat.a1B2c3" has 15 characters: the dot is at index 8, and the 8 characters before
        // it must be a save file's name. The length test keeps the index from going below zero.
        if (name.size() < 8 || name[name.size() - 7] != '.') continue;
        bool random = true;
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            random = random && std::isalnum(static_cast<unsigned char>(name[i]));
        if (random && IsSaveFileName(name.substr(0, name.size() - 7).c_str())) stale.push_back(name);
    }
    ::closedir(d);
    int removed = 0;
    for (const std::string& name : stale) {
        struct stat st;
        const std::string path = base + name;
        // lstat does not follow a symbolic link, so a link is left alone, as are folders and other
        // users' files.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

// The name must stay the same from run to run, since it is how a game finds its earlier saves;
// changing the hash or the trimming would lead to a new, empty folder. Trailing slashes are
// dropped first, so "/games/x" and "/games/x/" share one name.
std::string FallbackFolderName(const std::string& gameFolder) {
    std::string path = gameFolder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Reached for the root folder, whose last component is empty.
    if (name.empty()) name = "game";
    // FNV-1a of the full path: two games of the same folder name stay apart.
    std::uint32_t h = 2166136261u;
    // The cast keeps bytes above 0x7F from being sign-extended where char is signed; the product
    // wraps modulo 2^32.
    for (char c : path) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    char digest[16];
    std::snprintf(digest, sizeof digest, "-%08x", h);
    return name + digest;
}

// A requested folder comes first and has no fallback: if it cannot be used, the call fails.
// Otherwise the game folder is taken when it is writable and the player's own, and else a folder
// under the user's data directory. On false, error holds the message.
bool ChooseSaveFolder(const std::string& gameFolder, const std::string& requested, SaveFolderChoice& choice,
                      std::string& error, const std::string& programFolder) {
    choice = SaveFolderChoice{};
    std::string notOwn;
    if (!requested.empty()) {
        const std::string folder = WithSlash(Absolute(requested));
        if (!MakeFolders(folder) || !Writable(folder)) {
            error = "cannot write the save folder " + folder;
            return false;
        }
        choice.Folder = folder;
    } else if (Writable(gameFolder) && (notOwn = NotOwnReason(gameFolder, programFolder)).empty()) {
        choice.Folder = gameFolder;
        return true;
    } else {
        // Still empty here means that the write test failed and NotOwnReason was never asked.
        if (notOwn.empty()) notOwn = "cannot be written";
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        std::string base;
        // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
        if (xdg && xdg[0] == '/') base = xdg;
        else if (home && home[0] == '/') base = WithSlash(home) + ".local/share";
        else {
            error = "the game folder " + gameFolder + " " + notOwn + ", and neither XDG_DATA_HOME nor HOME is set";
            return false;
        }
        const std::string folder = WithSlash(base) + "kador/" + FallbackFolderName(gameFolder) + "/";
        // Must be asked before MakeFolders creates the folder. Saves are copied only on that first
        // use, so later runs do not overwrite newer saves with the game folder's old ones.
        const bool fresh = !IsDirectory(folder.c_str());
        if (!MakeFolders(folder) || !Writable(folder)) {
            error = "the game folder " + gameFolder + " " + notOwn + ", and the save folder " + folder +
                    " cannot be written";
            return false;
        }
        if (fresh) CopySaveFiles(gameFolder, folder);
        choice.Folder = folder;
        choice.Fallback = true;
        choice.Reason = notOwn;
    }
    // The path must leave more than 16 characters of kFolderCapacity unused. On this failure
    // choice is already filled in, so callers must go by the result.
    if (choice.Folder.size() + 16 >= static_cast<std::size_t>(kFolderCapacity)) {
        error = "the save folder's path is too long: " + choice.Folder;
        return false;
    }
    return true;
}
