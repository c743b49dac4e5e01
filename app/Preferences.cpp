// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Preferences.h"

#include <sys/stat.h>

#include "app/WindowSettings.h"
#include "platform/IniFile.h"

// Keeps eight settings of the reader in an ini file beside the window settings. Reading begins
// with a default ReaderPreferences, passes each default as the fallback for its key and clamps the
// result. Writing stores the same keys, so a key changed in one function must change in the other.
std::string PreferencesPath() {
    const std::string window = WindowSettingsPath();
    const std::size_t slash = window.rfind('/');
    return slash == std::string::npos ? std::string() : window.substr(0, slash + 1) + "kador.conf";
}

ReaderPreferences ReadPreferences(const std::string& path) {
    ReaderPreferences p;
    struct stat st;
    // stat follows a link, so a link to a regular file is still read; a folder or a pipe gives the
    // defaults.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return p;
    const TIniFile ini(path);
    p.MusicVolume = ini.ReadInteger("sound/music", p.MusicVolume);
    p.EffectVolume = ini.ReadInteger("sound/effects", p.EffectVolume);
    p.AutoPauseBaseMs = ini.ReadInteger("auto/pause", p.AutoPauseBaseMs);
    p.AutoPausePerCharacterMs = ini.ReadInteger("auto/perCharacter", p.AutoPausePerCharacterMs);
    p.SkipAllText = ini.ReadBool("text/skipAll", p.SkipAllText);
    p.ClickShowsPage = ini.ReadBool("text/clickShowsPage", p.ClickShowsPage);
    p.AskBeforeQuit = ini.ReadBool("text/askBeforeQuit", p.AskBeforeQuit);
    p.CopyPagesToClipboard = ini.ReadBool("text/copyToClipboard", p.CopyPagesToClipboard);
    p.Clamp();
    return p;
}

bool WritePreferences(const std::string& path, const ReaderPreferences& prefs) {
    const std::size_t slash = path.rfind('/');
    // The npos test must come before substr: npos + 1 wraps to 0 and would give an empty folder.
    if (path.empty() || slash == std::string::npos || !MakeSettingsFolder(path.substr(0, slash + 1))) return false;
    struct stat st;
    // lstat sees the link itself, unlike the stat used for reading; a file that does not exist yet
    // passes.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    TIniFile ini(path);
    ini.WriteInteger("sound/music", prefs.MusicVolume);
    ini.WriteInteger("sound/effects", prefs.EffectVolume);
    ini.WriteInteger("auto/pause", prefs.AutoPauseBaseMs);
    ini.WriteInteger("auto/perCharacter", prefs.AutoPausePerCharacterMs);
    ini.WriteBool("text/skipAll", prefs.SkipAllText);
    ini.WriteBool("text/clickShowsPage", prefs.ClickShowsPage);
    ini.WriteBool("text/askBeforeQuit", prefs.AskBeforeQuit);
    ini.WriteBool("text/copyToClipboard", prefs.CopyPagesToClipboard);
    return ini.UpdateFile();
}
