// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line:
//   kador [--headless] [--fast] [--input FILE] [--screenshot FILE.png]
//         [--scale N] [--trace FILE] [--text-out FILE] [--soundfont FILE] [--save-dir DIR] [--fullscreen]
//         [--scale-filter nearest|smooth|integer] [--mute-in-background] [GAME_FOLDER]
//   kador --help | --version
// in GNU syntax (getopt_long): --opt=value, "--" ends the options.
#pragma once
#include <string>

struct ProgramOptions {
    bool Headless = false;    // Qt offscreen, no sound device, boxes on standard error
    bool Fast = false;        // the virtual clock
    std::string InputFile;    // scripted input
    std::string Screenshot;   // the window's picture at the end, as PNG
    int Scale = 1;            // window size = client size x Scale
    bool ScaleGiven = false;  // --scale was given: the remembered window size is not used
    std::string ScaleFilter = "smooth";  // nearest, smooth or integer
    bool FullScreen = false;  // start full screen
    bool MuteInBackground = false;  // silent while the window is not the active one
    std::string TraceFile;    // statement trace for game authors; empty: off
    std::string TextOutFile;  // the text shown, in UTF-8; "-": standard output; empty: off
    std::string Soundfont;    // the MIDI music's soundfont; empty: searched for
    std::string GameFolder;   // empty: the executable's folder
    std::string SaveDir;      // where the program writes; empty: chosen (save/SaveFolder.h)
    bool ShowHelp = false;
    bool ShowVersion = false;
};

// Fills options from argv. False with a message in error for an unknown or
// ambiguous option, a missing or bad value (an empty --save-dir among them),
// a value given to an option that takes none, or more than one folder.
bool ParseCommandLine(int argc, char** argv, ProgramOptions& options, std::string& error);

std::string UsageText();
// "kador VERSION", with its newline.
std::string VersionText();
// The line that follows a command-line error instead of the whole usage.
std::string TryHelpText();

// Makes folder an absolute path with a trailing "/" and checks that it is a
// readable folder whose paths fit the program's folder members; a path to a
// "maincon.scs" (any letter case) stands for its folder. False with a
// message in error otherwise.
bool PrepareGameFolder(std::string& folder, std::string& error);
