// SPDX-License-Identifier: GPL-3.0-or-later
// What the program keeps of its window between runs, and where screenshots
// go. The settings live in $XDG_CONFIG_HOME/kador/window.conf (~/.config
// when unset), a few "name value" lines:
//   width 1280       the normal window's size
//   height 960
//   display full     normal, full (the picture full screen) or half (the
//                    800 x 600 canvas full screen)
// Unknown lines and values out of range are ignored.
#pragma once
#include <string>

struct WindowSettings {
    int Width = 0, Height = 0;  // 0: not known
    int Display = 0;            // 0 normal window, 1 full screen, 2 half screen
};

// The settings file's path, or empty when neither XDG_CONFIG_HOME nor HOME
// is an absolute path.
std::string WindowSettingsPath();
// False (settings untouched) when the file cannot be read.
bool ReadWindowSettings(const std::string& path, WindowSettings& settings);
// A remembered size brought within what the screen can show: at least a
// quarter of the picture (160 x 120), at most the screen's room. An unknown
// size (0) stays unknown.
void ClampWindowSize(WindowSettings& settings, int screenWidth, int screenHeight);
// Makes the file's folder (never through a link) and replaces the file.
bool WriteWindowSettings(const std::string& path, const WindowSettings& settings);

// Makes folder (absolute, with a trailing "/") and the folders above it. A
// last folder that is a link or no folder is refused: the program writes
// only into folders of its own.
bool MakeSettingsFolder(const std::string& folder);

// kador/ in the pictures folder (platform/UserDirs.h; made when missing), or
// saveFolder when there is none or it cannot be made. With a trailing "/".
std::string ScreenshotFolder(const std::string& saveFolder);
// A file name in folder not yet taken: kador-YYYYMMDD-HHMMSS.png, with -2,
// -3 ... added when that one is.
std::string NewScreenshotPath(const std::string& folder);
