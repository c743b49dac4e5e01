#include "app/CommandLine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/MainForm.h"

std::string UsageText() {
    return "usage: kador [--headless] [--fast] [--input FILE] [--screenshot FILE.png] [--scale N] [--trace FILE]\n"
           "             [--soundfont FILE] [--save-dir DIR] [--fullscreen]\n"
           "             [--scale-filter nearest|smooth|integer] [--mute-in-background] [GAME_FOLDER]\n"
           "  GAME_FOLDER       the folder holding maincon.scs (default: the program's folder)\n"
           "  --headless        no window on the desktop and no sound device; message boxes\n"
           "                    are printed to standard error and answered at once\n"
           "  --fast            a virtual clock: waits and transitions take no time\n"
           "  --input FILE      scripted input, one action a line, each performed when the\n"
           "                    program next waits for the reader; the program closes when\n"
           "                    they run out\n"
           "  --screenshot FILE the window's picture, saved as PNG when the program ends\n"
           "  --scale N         window size: N times 640 x 480 (default: the size it had last)\n"
           "  --scale-filter F  how a larger window shows the picture: smooth (filtered, the\n"
           "                    default), nearest (pixels repeated) or integer (repeated a\n"
           "                    whole number of times, with a black border)\n"
           "  --fullscreen      start full screen (the display's mode is never changed)\n"
           "  --mute-in-background  no sound while the window is not the active one\n"
           "  --trace FILE      write each script statement as it runs to FILE\n"
           "                    (its position in maincon.scs and its text)\n"
           "  --soundfont FILE  the soundfont (.sf2, .sf3) the MIDI music plays with; else\n"
           "                    KADOR_SOUNDFONT, an .sf2/.sf3 in the game folder,\n"
           "                    SDL_SOUNDFONTS, then the system's General MIDI soundfont\n"

           "  --save-dir DIR    keep the save slots, usr0.dat and prof.dat in DIR (default:\n"
           "                    the game folder, or ~/.local/share/kador/GAME-XXXXXXXX/ when\n"
           "                    the game folder cannot be written)\n"
           "  --version         the program's version\n";
}

bool ParseCommandLine(int argc, char** argv, ProgramOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--headless") {
            o.Headless = true;
        } else if (a == "--fast") {
            o.Fast = true;
        } else if (a == "--input") {
            if (!value(o.InputFile)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.Screenshot)) return false;
        } else if (a == "--scale") {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 1 || n > 8) {
                error = "--scale needs a whole number from 1 to 8";
                return false;
            }
            o.Scale = static_cast<int>(n);
            o.ScaleGiven = true;
        } else if (a == "--scale-filter") {
            if (!value(o.ScaleFilter)) return false;
            if (o.ScaleFilter != "nearest" && o.ScaleFilter != "smooth" && o.ScaleFilter != "integer") {
                error = "--scale-filter needs nearest, smooth or integer";
                return false;
            }
        } else if (a == "--fullscreen") {
            o.FullScreen = true;
        } else if (a == "--mute-in-background") {
            o.MuteInBackground = true;
        } else if (a == "--trace") {
            if (!value(o.TraceFile)) return false;
        } else if (a == "--save-dir") {
            if (!value(o.SaveDir)) return false;
        } else if (a == "--soundfont") {
            if (!value(o.Soundfont)) return false;
        } else if (a == "--help" || a == "-h") {
            o.ShowHelp = true;
        } else if (a == "--version") {
            o.ShowVersion = true;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (!o.GameFolder.empty()) {
            error = "more than one game folder given";
            return false;
        } else {
            o.GameFolder = a;
        }
    }
    return true;
}

bool PrepareGameFolder(std::string& folder, std::string& error) {
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved)) {
        error = "game folder not found: " + folder;
        return false;
    }
    struct stat st;
    if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder: " + folder;
        return false;
    }
    DIR* d = ::opendir(resolved);
    if (!d) {
        error = "game folder cannot be read: " + folder;
        return false;
    }
    ::closedir(d);
    std::string f = resolved;
    if (f.empty() || f.back() != '/') f += '/';
    // The longest name formed from the folder is a picture path: Graphics/ and
    // a 13-character name. Such paths must fit the folder members.
    if (f.size() + 32 >= static_cast<std::size_t>(kFolderCapacity)) {
        error = "game folder path too long (at most " + std::to_string(kFolderCapacity - 32) + " bytes): " + folder;
        return false;
    }
    folder = f;
    return true;
}
