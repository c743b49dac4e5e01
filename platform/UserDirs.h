// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's folders for the user's own files.
#pragma once
#include <string>

// The user's pictures folder, absolute and without a trailing "/":
// XDG_PICTURES_DIR when it is an absolute path, else the desktop's choice in
// user-dirs.dirs ($XDG_CONFIG_HOME, ~/.config) when that folder exists. Empty
// when neither names one, or the desktop names the home folder itself (the
// way user-dirs.dirs turns a folder off). Needs no application object.
std::string PicturesFolder();
