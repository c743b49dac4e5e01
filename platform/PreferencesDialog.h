// SPDX-License-Identifier: GPL-3.0-or-later
// The reader's preferences and the dialog that changes them.
#pragma once
#include <cstdint>

struct ReaderPreferences {
    int MusicVolume = 100;           // percent of the music's own level
    int EffectVolume = 100;          // percent of the sound effects' own level
    int AutoPauseBaseMs = 1000;      // auto mode: the pause after a page ...
    int AutoPausePerCharacterMs = 60;  // ... and so much more for each character on it
    bool SkipAllText = false;        // Ctrl held passes text not read as well
    bool AskBeforeQuit = false;      // quitting a story in progress is asked first
    bool ClickShowsPage = false;     // a click while a page is typed shows all of it
    bool CopyPagesToClipboard = false;  // each finished page's text goes to the clipboard

    // Values out of range brought to the nearest allowed.
    void Clamp();
    bool operator==(const ReaderPreferences&) const = default;
};

// Shows the dialog over the active window, modal; true with prefs changed
// when the reader confirmed it.
bool EditPreferences(ReaderPreferences& prefs);
