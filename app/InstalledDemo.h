// SPDX-License-Identifier: GPL-3.0-or-later
// The demo game installed with the program: share/kador/demo beside the
// bin/ folder the executable lies in.
#pragma once
#include <string>

// The installed demo's folder (with a trailing "/") for an executable in
// programFolder (with a trailing "/"), or empty when it holds no
// "maincon.scs".
std::string InstalledDemoFolder(const std::string& programFolder);

// The folder to play when no game folder was given: the first of the
// program's own folder and the current folder that holds "maincon.scs",
// else the installed demo (note says so, for standard error), else the
// program's folder (which then reports the missing script).
std::string DefaultGameFolder(const std::string& programFolder, std::string& note);
