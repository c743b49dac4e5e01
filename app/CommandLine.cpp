// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <dirent.h>
#include <getopt.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/MainForm.h"

// Turns argv into ProgramOptions and checks the game folder. ParseCommandLine lets getopt_long
// walk kOptions, stores each value as it is met and stops at the first problem with a one-line
// message in error; it never looks at the disk. PrepareGameFolder does that part, and rewrites its
// argument only when every check has passed. Help and version merely set flags, the texts being
// returned by functions of their own. getopt_long's position is global state, so two parses must
// not overlap.
std::string UsageText() {
    return "usage: kador [--headless] [--fast] [--input FILE] [--screenshot FILE.png] [--scale N] [--trace FILE]\n"
           "             [--text-out FILE] [--soundfont FILE] [--save-dir DIR] [--fullscreen]\n"
           "             [--scale-filter nearest|smooth|integer] [--mute-in-background] [GAME_FOLDER]\n"
           "       kador --help | --version\n"
           "  GAME_FOLDER       the folder holding maincon.scs, or that file's path (default:\n"
           "                    the program's folder, then the current folder, then the\n"
           "                    installed demo: the first that holds maincon.scs)\n"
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
           "  --text-out FILE   write each story line and choice item as it is shown to\n"
           "                    FILE (- for standard output), in UTF-8, one a line\n"
           "  --soundfont FILE  the soundfont (.sf2, .sf3) the MIDI music plays with; else\n"
           "                    KADOR_SOUNDFONT, an .sf2/.sf3 in the game folder,\n"
           "                    SDL_SOUNDFONTS, then the system's General MIDI soundfont\n"

           "  --save-dir DIR    keep the save slots, usr0.dat and prof.dat in DIR (default:\n"
           "                    the game folder, or ~/.local/share/kador/GAME-XXXXXXXX/ when\n"
           "                    the game folder cannot be written, belongs to another user or\n"
           "                    lies in the program's installation)\n"
           "  --help            print this help and end\n"
           "  --version         print the program's version and end\n"
           "A value may follow its option as --input FILE or --input=FILE; -- ends the options.\n";
}

// KADOR_VERSION must be a string literal macro, since the pieces are joined at compile time.
std::string VersionText() { return "kador " KADOR_VERSION "\n"; }

std::string TryHelpText() { return "Try 'kador --help' for more information.\n"; }

namespace {

// The options' codes: getopt_long returns them, so each needs one value.
enum OptionCode {
    // The codes of long options start at 256, above any character, so they cannot collide with 'h'
    // or with the ':' and '?' that getopt_long returns itself. The error branch also relies on
    // this to tell a long option's code in optopt from a short option's letter. kHelp is 'h' so
    // that -h and --help reach the same case.
    kHeadless = 256, kFast, kInput, kScreenshot, kScale, kScaleFilter, kFullScreen, kMuteInBackground, kTrace,
    kTextOut,     kSaveDir, kSoundfont, kVersion, kHelp = 'h',
};

// GNU syntax: "--opt value" or "--opt=value", an unambiguous prefix of a
// long name, "--" ending the options, options and the folder in any order.
const option kOptions[] = {
    {"headless", no_argument, nullptr, kHeadless},
    {"fast", no_argument, nullptr, kFast},
    {"input", required_argument, nullptr, kInput},
    {"screenshot", required_argument, nullptr, kScreenshot},
    {"scale", required_argument, nullptr, kScale},
    {"scale-filter", required_argument, nullptr, kScaleFilter},
    {"fullscreen", no_argument, nullptr, kFullScreen},
    {"mute-in-background", no_argument, nullptr, kMuteInBackground},
    {"trace", required_argument, nullptr, kTrace},
    {"text-out", required_argument, nullptr, kTextOut},
    {"save-dir", required_argument, nullptr, kSaveDir},
    {"soundfont", required_argument, nullptr, kSoundfont},
    {"version", no_argument, nullptr, kVersion},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

// Looks a code up in the same table getopt_long uses, so messages show the full name even when a
// prefix was typed. The closing row has a null name and must be skipped; a code without a row
// gives "".
const char* LongName(int code) {
    for (const option& o : kOptions)
        if (o.name && o.val == code) return o.name;
    return "";
}

// True for "--pre" or "--pre=value" where pre begins more than one long name.
bool Ambiguous(const std::string& arg) {
    if (arg.rfind("--", 0) != 0) return false;
    // The value is cut off before comparing: in "--s=3" the '=' is at 3, so one character, "s", is
    // taken from position 2.
    const std::string prefix = arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos : arg.find('=') - 2);
    // "--he" counts 2, headless and help. An exact name such as "--scale" also begins
    // "scale-filter", but getopt_long accepts exact names and so does not report them as
    // ambiguous.
    int matches = 0;
    for (const option& o : kOptions)
        if (o.name && std::strncmp(o.name, prefix.c_str(), prefix.size()) == 0) ++matches;
    // An empty prefix, as in "--=x", compares equal to every name and would otherwise count as
    // ambiguous.
    return !prefix.empty() && matches > 1;
}

}  // namespace

// On false, o may already hold the options that came before the bad one. An option given twice
// keeps its last value.
bool ParseCommandLine(int argc, char** argv, ProgramOptions& o, std::string& error) {
    // getopt_long keeps its place in globals: optind 0 starts it afresh, and
    // its own messages are off so that error carries them.
    optind = 0;
    opterr = 0;
    // The argument it stopped at, for the messages.
    const auto current = [&] { return std::string(optind - 1 < argc ? argv[optind - 1] : ""); };
    for (;;) {
        // The leading ':' makes a missing value come back as ':' instead of '?', which gives it a
        // message of its own.
        const int code = getopt_long(argc, argv, ":h", kOptions, nullptr);
        if (code == -1) break;
        // optarg is null for an option without a value, and a std::string cannot be built from
        // null.
        const std::string value = optarg ? optarg : "";
        switch (code) {
        case kHeadless: o.Headless = true; break;
        case kFast: o.Fast = true; break;
        case kInput: o.InputFile = value; break;
        case kScreenshot: o.Screenshot = value; break;
        case kScale: {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // *end catches trailing text, as in "3x". A number too large for long comes back as
            // LONG_MAX and fails the upper limit, so the cast below cannot lose anything.
            if (value.empty() || *end || n < 1 || n > 8) {
                error = "--scale needs a whole number from 1 to 8";
                return false;
            }
            o.Scale = static_cast<int>(n);
            // Tells an explicit "--scale 1" from the default, which is also 1.
            o.ScaleGiven = true;
            break;
        }
        case kScaleFilter:
            if (value != "nearest" && value != "smooth" && value != "integer") {
                error = "--scale-filter needs nearest, smooth or integer";
                return false;
            }
            o.ScaleFilter = value;
            break;
        case kFullScreen: o.FullScreen = true; break;
        case kMuteInBackground: o.MuteInBackground = true; break;
        case kTrace: o.TraceFile = value; break;
        case kTextOut:
            // "--text-out=" arrives as an empty value, which ProgramOptions reads as off; the
            // request would be dropped without a word.
            if (value.empty()) {
                error = "--text-out needs a file, or - for standard output";
                return false;
            }
            o.TextOutFile = value;
            break;
        case kSaveDir:
            // An empty folder would silently mean "chosen for me".
            if (value.empty()) {
                error = "--save-dir needs a folder";
                return false;
            }
            o.SaveDir = value;
            break;
        case kSoundfont: o.Soundfont = value; break;
        case kVersion: o.ShowVersion = true; break;
        case kHelp: o.ShowHelp = true; break;
        case ':':
            // For a missing value getopt_long leaves the option's code in optopt: a final
            // "--input" gives "option '--input' needs a value".
            error = "option '" + (optopt == kHelp ? std::string("-h") : "--" + std::string(LongName(optopt))) +
                    "' needs a value";
            return false;
        // optopt tells the cases apart: "--fast=1" leaves kFast, "-x" leaves 'x', and an unknown
        // or ambiguous long name leaves 0, so its text has to come from argv.
        default:
            // A known option given a value it does not take, or an unknown one.
            if (optopt >= kHeadless)
                error = "option '--" + std::string(LongName(optopt)) + "' takes no value";
            else if (optopt != 0)
                error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            else if (Ambiguous(current()))
                error = "ambiguous option '" + current() + "'";
            else
                error = "unknown option '" + current() + "'";
            return false;
        }
    }
    // getopt_long has moved the other arguments behind the options: "kador demo --fast" is now
    // "kador --fast demo" with optind at 2.
    for (int i = optind; i < argc; ++i) {
        // GameFolder itself marks that a folder was taken, so it must be empty on entry.
        if (!o.GameFolder.empty()) {
            error = "more than one game folder given";
            return false;
        }
        o.GameFolder = argv[i];
    }
    return true;
}

// Messages quote the path as it was given, not the resolved one, so the user recognises it.
bool PrepareGameFolder(std::string& folder, std::string& error) {
    char resolved[PATH_MAX];
    // Resolves relative parts and symbolic links, and fails if anything on the path does not
    // exist. The buffer must hold PATH_MAX bytes.
    if (!::realpath(folder.c_str(), resolved)) {
        error = "game folder not found: " + folder;
        return false;
    }
    struct stat st {};
    bool found = ::stat(resolved, &st) == 0;
    if (found && S_ISREG(st.st_mode)) {
        // The game's script named instead of its folder.
        char* slash = std::strrchr(resolved, '/');
        if (slash && strcasecmp(slash + 1, "maincon.scs") == 0) {
            // Cuts the file name off: "/games/demo/maincon.scs" becomes "/games/demo". For
            // "/maincon.scs" the slash is the root itself and has to stay, so the cut is one
            // character later.
            slash[slash == resolved ? 1 : 0] = 0;
            // st still describes the file; the folder test below needs the folder's own mode.
            found = ::stat(resolved, &st) == 0;
        }
    }
    // A regular file with any other name also ends here.
    if (!found || !S_ISDIR(st.st_mode)) {
        error = "not a folder: " + folder;
        return false;
    }
    // Opening the folder is the real test of read permission, as stat succeeds without it.
    DIR* d = ::opendir(resolved);
    if (!d) {
        error = "game folder cannot be read: " + folder;
        return false;
    }
    ::closedir(d);
    // realpath leaves no slash at the end except for the root, so "/" must not get a second one.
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
