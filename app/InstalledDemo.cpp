// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstalledDemo.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/Files.h"

std::string InstalledDemoFolder(const std::string& programFolder) {
    char resolved[PATH_MAX];
    // realpath fails when the folder does not exist, which counts as no demo; otherwise it
    // resolves links and the "..", so "/usr/bin/" gives "/usr/share/kador/demo" where no links
    // intervene.
    if (!::realpath((programFolder + "../share/kador/demo").c_str(), resolved)) return std::string();
    const std::string demo = std::string(resolved) + "/";
    return FileExists((demo + "maincon.scs").c_str()) ? demo : std::string();
}

std::string DefaultGameFolder(const std::string& programFolder, std::string& note) {
    note.clear();
    if (FileExists((programFolder + "maincon.scs").c_str())) return programFolder;
    // A game in the folder the program was started from.
    char cwd[PATH_MAX];
    // If getcwd fails, this candidate is skipped and the search goes on to the demo.
    if (::getcwd(cwd, sizeof cwd)) {
        std::string current = cwd;
        // Only the root folder "/" already ends in a slash; file names are appended directly.
        if (current.back() != '/') current += '/';
        if (FileExists((current + "maincon.scs").c_str())) return current;
    }
    const std::string demo = InstalledDemoFolder(programFolder);
    // The note stays empty here, since no demo was chosen.
    if (demo.empty()) return programFolder;
    note = "no maincon.scs beside the program; playing the demo game installed in " + demo +
           " (give a game folder to play another game)";
    return demo;
}
